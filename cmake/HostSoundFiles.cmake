# The sound files of a cross build. The generator and a reference decoder are built
# with the build machine's own compiler and run there (a cross-built generator would
# need wine and a Windows MP3 encoder): they write into wav/ the click, the tick, the
# drift track and drift_reference.pcm, the track decoded by the Linux decoder, which
# the Windows decode is checked against.
find_program(KOMBA_HOST_CXX NAMES c++ g++ REQUIRED)
find_path(KOMBA_HOST_LAME_INCLUDE lame/lame.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
# find_file: the cross build's find_library knows only Windows library names.
find_file(KOMBA_HOST_LAME NAMES libmp3lame.so PATHS /usr/lib/x86_64-linux-gnu /usr/lib
          NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
find_file(KOMBA_HOST_MPG123 NAMES libmpg123.so PATHS /usr/lib/x86_64-linux-gnu /usr/lib
          NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)

set(host_dir ${CMAKE_BINARY_DIR}/host)
set(wav_dir ${CMAKE_BINARY_DIR}/wav)
set(gen ${CMAKE_SOURCE_DIR}/app/sound/gen)
set(gen_sources ${gen}/soundgen_main.cpp ${gen}/Synth.cpp)
set(gen_flags)
set(KOMBA_SOUND_FILES ${wav_dir}/sound32.wav ${wav_dir}/sound13.wav)
if(KOMBA_HOST_LAME_INCLUDE AND KOMBA_HOST_LAME)
  list(APPEND gen_sources ${gen}/Mp3Encoder.cpp)
  set(gen_flags -DKOMBA_HAVE_LAME ${KOMBA_HOST_LAME})
  list(APPEND KOMBA_SOUND_FILES ${wav_dir}/aggressive_drifting_sounds.mp3)
else()
  message(STATUS "libmp3lame not found on the build machine: no drift sound file")
endif()

add_custom_command(
  OUTPUT ${host_dir}/komba_soundgen
  COMMAND ${CMAKE_COMMAND} -E make_directory ${host_dir}
  COMMAND ${KOMBA_HOST_CXX} -std=c++17 -O2 -Wall -Wextra -I${CMAKE_SOURCE_DIR}
          ${gen_sources} ${gen_flags} -o ${host_dir}/komba_soundgen
  DEPENDS ${gen_sources} ${gen}/Synth.h ${gen}/Mp3Encoder.h
  COMMENT "Building the sound generator for the build machine"
  VERBATIM)
add_custom_command(
  OUTPUT ${KOMBA_SOUND_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${wav_dir}
  COMMAND ${host_dir}/komba_soundgen ${wav_dir}
  DEPENDS ${host_dir}/komba_soundgen
  COMMENT "Synthesizing the sound files"
  VERBATIM)

if(KOMBA_HOST_MPG123 AND KOMBA_HOST_LAME)
  set(ref_sources ${CMAKE_SOURCE_DIR}/tests/sound/decode_reference_main.cpp
                  ${CMAKE_SOURCE_DIR}/app/sound/Mp3Decoder.cpp)
  add_custom_command(
    OUTPUT ${wav_dir}/drift_reference.pcm
    COMMAND ${KOMBA_HOST_CXX} -std=c++17 -O2 -Wall -Wextra -I${CMAKE_SOURCE_DIR}
            ${ref_sources} ${KOMBA_HOST_MPG123} -o ${host_dir}/komba_decode_reference
    COMMAND ${host_dir}/komba_decode_reference ${wav_dir}/aggressive_drifting_sounds.mp3
            ${wav_dir}/drift_reference.pcm
    DEPENDS ${ref_sources} ${CMAKE_SOURCE_DIR}/app/sound/Mp3Decoder.h
            ${wav_dir}/aggressive_drifting_sounds.mp3
    COMMENT "Decoding the drift track on the build machine for reference"
    VERBATIM)
  list(APPEND KOMBA_SOUND_FILES ${wav_dir}/drift_reference.pcm)
else()
  message(STATUS "libmpg123 not found on the build machine: no reference decode")
endif()
add_custom_target(komba_sound_files ALL DEPENDS ${KOMBA_SOUND_FILES})
