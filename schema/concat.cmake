# Joins schema fragments into one script; each fragment ends with a GO line.
file(WRITE ${OUT} "")
foreach(part ${PARTS})
  file(READ ${part} text)
  get_filename_component(dir ${part} DIRECTORY)
  file(APPEND ${OUT} "-- from ${dir}\n${text}\nGO\n")
endforeach()
