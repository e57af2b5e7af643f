# Joins schema fragments into one script; each fragment ends with a GO line.
file(WRITE ${OUT} "")
foreach(part ${PARTS})
  file(READ ${part} text)
  file(RELATIVE_PATH rel ${TOP} ${part})
  file(APPEND ${OUT} "-- ${rel}\n${text}\nGO\n")
endforeach()
