# The fontconfig configuration of the tests and the benchmark (cmake/fonts.conf.in), written into
# the build tree with its cache beside it, and given to every test through FONTCONFIG_FILE.
set(ORLAVETA_FONTCONFIG_FILE ${PROJECT_BINARY_DIR}/fontconfig/fonts.conf)
set(ORLAVETA_FONTCONFIG_CACHE ${PROJECT_BINARY_DIR}/fontconfig/cache)

set(ORLAVETA_FONTCONFIG_INCLUDES "")
foreach(rules IN ITEMS
        /usr/share/fontconfig/conf.avail/10-hinting-slight.conf
        /usr/share/fontconfig/conf.avail/10-scale-bitmap-fonts.conf
        /usr/share/fontconfig/conf.avail/10-yes-antialias.conf
        /usr/share/fontconfig/conf.avail/11-lcdfilter-default.conf
        /etc/fonts/conf.avail/20-unhint-small-dejavu-lgc-sans-mono.conf
        /etc/fonts/conf.avail/20-unhint-small-dejavu-lgc-sans.conf
        /etc/fonts/conf.avail/20-unhint-small-dejavu-lgc-serif.conf
        /etc/fonts/conf.avail/20-unhint-small-dejavu-sans-mono.conf
        /etc/fonts/conf.avail/20-unhint-small-dejavu-sans.conf
        /etc/fonts/conf.avail/20-unhint-small-dejavu-serif.conf
        /usr/share/fontconfig/conf.avail/20-unhint-small-vera.conf
        /usr/share/fontconfig/conf.avail/30-metric-aliases.conf
        /usr/share/fontconfig/conf.avail/40-nonlatin.conf
        /usr/share/fontconfig/conf.avail/45-generic.conf
        /usr/share/fontconfig/conf.avail/45-latin.conf
        /usr/share/fontconfig/conf.avail/48-spacing.conf
        /usr/share/fontconfig/conf.avail/49-sansserif.conf
        /etc/fonts/conf.avail/57-dejavu-sans-mono.conf
        /etc/fonts/conf.avail/57-dejavu-sans.conf
        /etc/fonts/conf.avail/57-dejavu-serif.conf
        /etc/fonts/conf.avail/58-dejavu-lgc-sans-mono.conf
        /etc/fonts/conf.avail/58-dejavu-lgc-sans.conf
        /etc/fonts/conf.avail/58-dejavu-lgc-serif.conf
        /usr/share/fontconfig/conf.avail/60-generic.conf
        /usr/share/fontconfig/conf.avail/60-latin.conf
        /usr/share/fontconfig/conf.avail/urw-bookman.conf
        /usr/share/fontconfig/conf.avail/urw-c059.conf
        /usr/share/fontconfig/conf.avail/urw-d050000l.conf
        /usr/share/fontconfig/conf.avail/urw-fallback-backwards.conf
        /usr/share/fontconfig/conf.avail/urw-fallback-generics.conf
        /usr/share/fontconfig/conf.avail/urw-gothic.conf
        /usr/share/fontconfig/conf.avail/urw-nimbus-mono-ps.conf
        /usr/share/fontconfig/conf.avail/urw-nimbus-roman.conf
        /usr/share/fontconfig/conf.avail/urw-nimbus-sans.conf
        /usr/share/fontconfig/conf.avail/urw-p052.conf
        /usr/share/fontconfig/conf.avail/urw-standard-symbols-ps.conf
        /usr/share/fontconfig/conf.avail/urw-z003.conf
        /usr/share/fontconfig/conf.avail/65-fonts-persian.conf
        /usr/share/fontconfig/conf.avail/65-nonlatin.conf
        /usr/share/fontconfig/conf.avail/69-unifont.conf
        /usr/share/fontconfig/conf.avail/70-no-bitmaps.conf
        /usr/share/fontconfig/conf.avail/80-delicious.conf
        /usr/share/fontconfig/conf.avail/90-synthetic.conf)
    string(APPEND ORLAVETA_FONTCONFIG_INCLUDES "\t<include ignore_missing=\"yes\">${rules}</include>\n")
endforeach()
# orlaveta_fontconfig(FILE [EXTRA]): the configuration written to FILE, with EXTRA (more fonts) in
# it, and its cache written now, once, rather than by the first tests that start side by side.
find_program(ORLAVETA_FC_CACHE fc-cache)
function(orlaveta_fontconfig file)
    set(ORLAVETA_FONTCONFIG_EXTRA "${ARGN}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/fonts.conf.in ${file} @ONLY)
    if(ORLAVETA_FC_CACHE)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${file} ${ORLAVETA_FC_CACHE}
                        OUTPUT_QUIET ERROR_QUIET)
    endif()
endfunction()
orlaveta_fontconfig(${ORLAVETA_FONTCONFIG_FILE})

# Every test gets it from ctest itself: ctest runs the files of TEST_INCLUDE_FILES in its own process
# as it reads the tests, so the variable set there is in the environment of every test it starts,
# a test added anywhere later included. (e2e.sh hands it on to the desktop it makes.)
file(WRITE ${PROJECT_BINARY_DIR}/fontconfig/ctest.cmake
     "set(ENV{FONTCONFIG_FILE} [[${ORLAVETA_FONTCONFIG_FILE}]])\n")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
             TEST_INCLUDE_FILES ${PROJECT_BINARY_DIR}/fontconfig/ctest.cmake)
