# The shipped web pages for the browser's frames: a frame cannot load from
# the app's in-memory file system, so the site keeps the resource tree's web/
# folder, and the pictures its pages show, under res/ with the same layout.
# usage: cmake -DRES=resource-tree -DOUT=site/res -P copy_pages.cmake
file(REMOVE_RECURSE ${OUT})
file(GLOB pages RELATIVE ${RES} ${RES}/web/*)
foreach(f ${pages})
  if(f MATCHES "\\.(manifest\\.json|part)$")
    continue()
  endif()
  configure_file(${RES}/${f} ${OUT}/${f} COPYONLY)
  if(f MATCHES "\\.(html|css)$")
    file(READ ${RES}/${f} text)
    string(REGEX MATCHALL "(src|href)=\"\\.\\./[^\"]+\"|url\\(\"?\\.\\./[^)\"]+" refs "${text}")
    foreach(r ${refs})
      string(REGEX REPLACE "^[^.]*\\.\\./([^\"]+)\"?$" "\\1" p "${r}")
      if(p MATCHES "(^|/)\\.\\.(/|$)" OR NOT EXISTS ${RES}/${p})
        message(WARNING "${f}: ${p} is not in the resource tree")
        continue()
      endif()
      configure_file(${RES}/${p} ${OUT}/${p} COPYONLY)
    endforeach()
  endif()
endforeach()
