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
# A member's own settings survive a reinstall.
install(CODE "
  if(NOT EXISTS \"\${CMAKE_INSTALL_PREFIX}/duvarezi.ini\")
    file(INSTALL \"${CMAKE_SOURCE_DIR}/resources/duvarezi.ini\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")
  endif()
  file(MAKE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}/data\")
  file(MAKE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}/templates\")
")
# The Git scripts are a deployment's own; the reference ones run plain git and serve until a
# deployment puts its own beside the executable.
install(PROGRAMS
  tests/fixtures/scripts/gClone.sh
  tests/fixtures/scripts/gAdd.sh
  tests/fixtures/scripts/gCommit.sh
  tests/fixtures/scripts/gAddnSend.sh
  tests/fixtures/scripts/gPush.sh
  tests/fixtures/scripts/gPull.sh
  tests/fixtures/scripts/restoreToCommitID.sh
  tests/fixtures/scripts/restoreMultipleFilesToCommitID.sh
  DESTINATION .)
