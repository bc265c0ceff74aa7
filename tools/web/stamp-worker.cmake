# Writes the page's service worker into the web build with the build's fingerprint in it: a hash
# of every other file of the build. Any change to the game gives the browser a worker that differs,
# so it fetches the new build into a cache of its own and switches to it whole.
#   cmake -DSOURCE=web/sw.js -DOUT=build/web -P tools/web/stamp-worker.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${OUT}" "${OUT}/*")
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(hashes "")
foreach(file ${files})
  file(SHA256 "${OUT}/${file}" hash)
  string(APPEND hashes "${file} ${hash}\n")
endforeach()
string(SHA256 fingerprint "${hashes}")
string(SUBSTRING "${fingerprint}" 0 16 fingerprint)
file(READ "${SOURCE}" worker)
string(REPLACE "@LINKFALL_BUILD@" "${fingerprint}" worker "${worker}")
# Left untouched when nothing changed, so that the file's time says when the build last did.
file(WRITE "${OUT}/sw.js.new" "${worker}")
file(COPY_FILE "${OUT}/sw.js.new" "${OUT}/sw.js" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}/sw.js.new")
