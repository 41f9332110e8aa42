# The site around the app: the page (told the sizes of the .wasm and the
# data, for its bar), the web app manifest, icons, the loading page's font and
# the turn-your-phone picture, then the service worker, given this build's
# version and every file with its SHA-256. Run again over a site whose files
# changed, it makes the worker of that new build.
# usage: cmake -DSRC=app/web -DRES=resource-tree -DSITE=site -P make_site.cmake
foreach(icon lenteramengaji-16.png lenteramengaji-32.png lenteramengaji-192.png lenteramengaji-512.png)
  configure_file(${RES}/icons/${icon} ${SITE}/icons/${icon} COPYONLY)
endforeach()
file(GLOB site_files RELATIVE ${RES}/site ${RES}/site/*)
foreach(f ${site_files})
  configure_file(${RES}/site/${f} ${SITE}/site/${f} COPYONLY)
endforeach()
configure_file(${SRC}/manifest.webmanifest ${SITE}/manifest.webmanifest COPYONLY)

file(SIZE ${SITE}/lenteramengaji.wasm LM_WASM_BYTES)
file(SIZE ${SITE}/lenteramengaji.data LM_DATA_BYTES)
configure_file(${SRC}/index.html ${SITE}/index.html @ONLY)

file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(list "")
set(entries "")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} sha)
  string(APPEND list "${f} ${sha}\n")
  if(entries)
    string(APPEND entries ",\n  ")
  endif()
  string(APPEND entries "[\"${f}\", \"${sha}\"]")
endforeach()
file(READ ${SRC}/sw.js.in worker)
string(SHA256 version "${list}${worker}")
string(SUBSTRING ${version} 0 16 LM_BUILD)
set(LM_FILES "[\n  ${entries}\n]")
configure_file(${SRC}/sw.js.in ${SITE}/sw.js @ONLY)
