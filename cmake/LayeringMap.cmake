# Writes the map the layering check reads (scripts/check-layering.sh); a relative folder or file is
# relative to the source folder, a relative source folder to the map's own folder:
#   root <folder>            the source folder
#   build <folder>           the build folder: what it holds (BuildInfo.h) belongs to no library
#   include <folder>         where quoted includes are looked up after the including file's own
#                            folder, in the compiler's order
#   lib <name> <links...>    a library of the project and those of the project it links
#   src <name> <path>        a file of that library
# Every library sees the same folders of the project through what it links, so one list of include
# folders serves them all.
function(duv_write_layering_map file)
  set(text "root ${CMAKE_SOURCE_DIR}\nbuild ${CMAKE_BINARY_DIR}\n")
  set(folders "")
  foreach(lib IN LISTS ARGN)
    get_target_property(dirs ${lib} INCLUDE_DIRECTORIES)
    if(dirs)
      foreach(dir IN LISTS dirs)
        if(NOT dir MATCHES "^\\$<" AND NOT dir IN_LIST folders)
          list(APPEND folders "${dir}")
          string(APPEND text "include ${dir}\n")
        endif()
      endforeach()
    endif()
  endforeach()
  foreach(lib IN LISTS ARGN)
    get_target_property(links ${lib} LINK_LIBRARIES)
    set(own "")
    foreach(link IN LISTS links)
      if(link IN_LIST ARGN)
        list(APPEND own ${link})
      endif()
    endforeach()
    list(JOIN own " " own)
    string(APPEND text "lib ${lib} ${own}\n")
    get_target_property(dir ${lib} SOURCE_DIR)
    get_target_property(sources ${lib} SOURCES)
    foreach(source IN LISTS sources)
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${dir}/${source}")
      endif()
      file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${source}")
      string(APPEND text "src ${lib} ${relative}\n")
    endforeach()
  endforeach()
  file(WRITE "${file}" "${text}")
endfunction()
