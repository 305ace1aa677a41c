# Build-time generator of the embedded file table: compresses every file of
# the built front end with the brotli command-line tool and writes them, with
# the product icon PNGs, as byte arrays into one C++ source.
# Inputs: DIST_DIR, ICON_DIR, BROTLI, OUTPUT.

if(NOT EXISTS "${DIST_DIR}/index.html")
  message(FATAL_ERROR "${DIST_DIR}/index.html is missing: build the front end first (npm run build)")
endif()

file(GLOB_RECURSE front_end_files RELATIVE "${DIST_DIR}" "${DIST_DIR}/*")
list(SORT front_end_files)
file(GLOB icon_files "${ICON_DIR}/barsmith-*.png")
list(SORT icon_files COMPARE NATURAL)

set(work_dir "${OUTPUT}.work")
file(REMOVE_RECURSE "${work_dir}")
file(MAKE_DIRECTORY "${work_dir}")

set(arrays "")
set(front_end_entries "")
set(icon_entries "")
set(index 0)

function(byte_array out_var name path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  if(hex_length EQUAL 0)
    set(${out_var} "alignas(16) const unsigned char ${name}[1] = { 0 };\n" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  set(${out_var} "alignas(16) const unsigned char ${name}[] = {\n${bytes}\n};\n" PARENT_SCOPE)
endfunction()

foreach(relative IN LISTS front_end_files)
  set(source "${DIST_DIR}/${relative}")
  set(compressed "${work_dir}/${index}.br")
  execute_process(COMMAND "${BROTLI}" --quality=11 --force --output=${compressed} ${source}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "brotli failed on ${source}")
  endif()
  file(SIZE "${source}" original_size)
  byte_array(array "front_end_${index}" "${compressed}")
  string(APPEND arrays "${array}")
  string(APPEND front_end_entries "    { \"/${relative}\", std::span<const unsigned char>(front_end_${index}), ${original_size} },\n")
  math(EXPR index "${index} + 1")
endforeach()

set(icon_index 0)
foreach(icon IN LISTS icon_files)
  get_filename_component(icon_name "${icon}" NAME)
  byte_array(array "icon_${icon_index}" "${icon}")
  string(APPEND arrays "${array}")
  string(APPEND icon_entries "    { \"/${icon_name}\", std::span<const unsigned char>(icon_${icon_index}), 0 },\n")
  math(EXPR icon_index "${icon_index} + 1")
endforeach()
if(icon_index EQUAL 0)
  set(icon_entries "    { \"\", {}, 0 },\n")
  set(icon_count 0)
else()
  set(icon_count ${icon_index})
endif()

file(WRITE "${OUTPUT}.tmp" "// Generated at build time from dist/ and icons/; do not edit.
#include \"embedded.hpp\"

namespace barsmith {
namespace {

${arrays}
const EmbeddedFile front_end_files[] = {
${front_end_entries}};

const EmbeddedFile icon_files[] = {
${icon_entries}};

}

std::span<const EmbeddedFile> embedded_front_end() { return front_end_files; }
std::span<const EmbeddedFile> embedded_icons() { return std::span<const EmbeddedFile>(icon_files).first(${icon_count}); }

}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE_RECURSE "${work_dir}")
