#!/usr/bin/env bash
# Writes the controls table of README.md (its first table after
# "## Controls", which stays the one place the controls are written down)
# as the launcher's --help shows it, as manual-page text, or as the rows of
# the web page's key table.
#   tools/controls_table.sh README.md text|man|html
set -euo pipefail
readme=$1
format=$2
case $format in text|man|html) ;; *) echo "usage: $0 README.md text|man|html" >&2; exit 2;; esac

awk -v format="$format" '
  function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); gsub(/`/, "", s); return s }
  # Manual-page text: no control character at a line start, the dashes and
  # the minus sign by their troff names.
  function roff(s) {
    gsub(/\\/, "\\e", s)
    gsub(/—/, "\\(em", s); gsub(/−/, "\\(mi", s); gsub(/-/, "\\-", s); gsub(/"/, "\\(dq", s)
    if (s ~ /^[.'"'"']/) s = "\\&" s
    return s
  }
  function html(s) { gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s); return s }
  # "Page Up, O, keypad 8": each key in its own <kbd>.
  function keys_html(s,    n, parts, i, out) {
    n = split(s, parts, /, /)
    for (i = 1; i <= n; i++) out = out (i > 1 ? " " : "") "<kbd>" html(parts[i]) "</kbd>"
    return out
  }
  # A column names one screen or several ("Menu and skin chooser"); a cell
  # that starts with one of them ("chooser: back to the menu") names that
  # screen alone, in place of the column.
  function entry(head, cell,    n, parts, i, words, m, screen) {
    if (match(cell, /^[A-Za-z]+: /)) {
      screen = tolower(substr(cell, 1, RLENGTH - 2))
      n = split(head, parts, / and /)
      for (i = 1; i <= n; i++) {
        m = split(parts[i], words, " ")
        if (tolower(words[m]) == screen)
          return toupper(substr(parts[i], 1, 1)) substr(parts[i], 2) ": " substr(cell, RLENGTH + 1)
      }
    }
    return head ": " cell
  }
  function split_row(line, cells,    n, i, raw) {
    sub(/^[ \t]*\|/, "", line); sub(/\|[ \t]*$/, "", line)
    n = split(line, raw, "|")
    for (i = 1; i <= n; i++) cells[i] = trim(raw[i])
    return n
  }
  /^## Controls[ \t]*$/ { section = 1; next }
  section && /^## / { exit }
  section && /^\|/ {
    rows++
    if (rows == 1) { columns = split_row($0, header); next }
    if (rows == 2) next                       # the |---| line
    split_row($0, cell)
    button = cell[1]; key = cell[2]
    if (format == "text") {
      line = "  " key
      if (button != "—") line = line "  (handheld: " button ")"
      print line
      for (i = 3; i <= columns; i++)
        if (cell[i] != "—" && cell[i] != "") print "      " entry(header[i], cell[i])
    } else if (format == "html") {
      what = ""
      for (i = 3; i <= columns; i++)
        if (cell[i] != "—" && cell[i] != "") what = what (what == "" ? "" : "<br>") html(entry(header[i], cell[i]))
      print "<tr><td>" keys_html(key) "</td><td>" html(button) "</td><td>" what "</td></tr>"
    } else {
      print ".TP"
      print ".B \"" roff(key) "\""
      if (button != "—") print "(handheld: " roff(button) ")"
      for (i = 3; i <= columns; i++)
        if (cell[i] != "—" && cell[i] != "") { print ".br"; print roff(entry(header[i], cell[i])) }
    }
    next
  }
  section && rows > 0 && !/^\|/ { exit }     # the end of the table
  END { if (rows < 3) { print "no controls table under \"## Controls\"" > "/dev/stderr"; exit 1 } }
' "$readme"
