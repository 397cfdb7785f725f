# The install folder: the executable with the files it reads beside it, an empty data folder and an
# empty templates folder for the organisation's file templates ("template.docx", ...).
install(TARGETS duvarezi RUNTIME DESTINATION .)
install(FILES
  resources/duvarezi.html
  resources/defaultOffice.html
  resources/error.html
  resources/prepushscript.txt
  resources/defaultGitIgnore.txt
  resources/defaultGitAttributes.txt
  DESTINATION .)
install(DIRECTORY resources/translations/ DESTINATION translations)
# The sample settings show this build's deployment values as the defaults they are.
configure_file(resources/duvarezi.ini.in ${CMAKE_BINARY_DIR}/duvarezi.ini @ONLY)
# A member's own settings and Git hosts survive a reinstall.
install(CODE "
  foreach(kept \"${CMAKE_BINARY_DIR}/duvarezi.ini\" \"${CMAKE_SOURCE_DIR}/resources/config.txt\")
    get_filename_component(name \"\${kept}\" NAME)
    if(NOT EXISTS \"\${CMAKE_INSTALL_PREFIX}/\${name}\")
      file(INSTALL \"\${kept}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")
    endif()
  endforeach()
  file(MAKE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}/data\")
  file(MAKE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}/templates\")
")
# The Git scripts are a deployment's own; the reference ones run plain git over SSH and serve until
# a deployment puts its own beside the executable. The tests run these same files.
install(PROGRAMS
  resources/scripts/gClone.sh
  resources/scripts/setKnownHosts.sh
  resources/scripts/gAdd.sh
  resources/scripts/gCommit.sh
  resources/scripts/gAddnSend.sh
  resources/scripts/gPush.sh
  resources/scripts/gPull.sh
  resources/scripts/restoreToCommitID.sh
  resources/scripts/restoreMultipleFilesToCommitID.sh
  resources/scripts/gExtra1.sh
  resources/scripts/gExtra2.sh
  resources/scripts/gExtra3.sh
  DESTINATION .)
