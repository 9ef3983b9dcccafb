# Writes ShippedTunings.inc: the shipped tuning files as C++ string literals, in id order,
# so that the program has its tunings wherever it runs from.
set(order richter paddy-richter country natural-minor harmonic-minor melody-maker
          spiral solo powerbender powerdraw wilde)
set(out "static const ShippedFile kShippedFiles[] = {\n")
foreach(stem IN LISTS order)
  file(READ "${SRC}/${stem}.tuning" text)
  string(APPEND out "    {\"${stem}\", R\"tuning(${text})tuning\"},\n")
endforeach()
string(APPEND out "};\n")
file(WRITE "${OUT}.tmp" "${out}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
