# How the program is installed beside its binary (which app/ installs): on Linux the desktop entry,
# the AppStream metadata, the icons, the manual page and the package's documents, through
# GNUInstallDirs; on Windows the resources of the program file and what cmake/Windows.cmake adds.
# Then the Debian package of it all, or the Windows zip and installer.

# The files that name the version or the application id are written from their templates (*.in)
# into the build tree, at the same place there, with project()'s version, ORLAVETA_FECHA and
# ORLAVETA_ID.
# The Windows resources are written on every system, since their test compiles them here too; the
# icon goes beside them, where the script looks for it.
configure_file(windows/orlaveta.rc.in windows/orlaveta.rc @ONLY)
configure_file(windows/orlaveta.manifest.in windows/orlaveta.manifest @ONLY)
configure_file(windows/orlaveta.ico windows/orlaveta.ico COPYONLY)

if(WIN32)
    enable_language(RC)
    # Icon MAINICON, version record and manifest; the manifest comes from the resource script alone.
    target_sources(orlaveta PRIVATE ${PROJECT_BINARY_DIR}/windows/orlaveta.rc)
    if(MSVC)
        target_link_options(orlaveta PRIVATE /MANIFEST:NO)
    endif()
    include(${CMAKE_CURRENT_LIST_DIR}/Windows.cmake)
    return()
endif()

# Debian's changelog dates its entries as "Fri, 18 Dec 2026": the weekday from the date by
# Sakamoto's rule.
if(NOT ORLAVETA_FECHA MATCHES "^([0-9][0-9][0-9][0-9])-0?([1-9][0-9]?)-(0?([1-9][0-9]?))$")
    message(FATAL_ERROR "ORLAVETA_FECHA is not a date YYYY-MM-DD: ${ORLAVETA_FECHA}")
endif()
set(anio ${CMAKE_MATCH_1})
set(mes ${CMAKE_MATCH_2})
set(diaEscrito ${CMAKE_MATCH_3})
set(dia ${CMAKE_MATCH_4})
set(desfases 0 3 2 5 0 3 5 1 4 6 2 4)
set(dias Sun Mon Tue Wed Thu Fri Sat)
set(meses Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR indiceDelMes "${mes} - 1")
list(GET desfases ${indiceDelMes} desfase)
list(GET meses ${indiceDelMes} nombreDelMes)
# January and February count as the end of the year before.
set(y ${anio})
if(mes LESS 3)
    math(EXPR y "${anio} - 1")
endif()
math(EXPR semana "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${desfase} + ${dia}) % 7")
list(GET dias ${semana} nombreDelDia)
set(ORLAVETA_FECHA_DEBIAN "${nombreDelDia}, ${diaEscrito} ${nombreDelMes} ${anio}")

configure_file(data/orlaveta.desktop.in data/${ORLAVETA_ID}.desktop @ONLY)
configure_file(data/orlaveta.metainfo.xml.in data/${ORLAVETA_ID}.metainfo.xml @ONLY)
configure_file(data/orlaveta.1.in data/orlaveta.1 @ONLY)
configure_file(data/orlaveta.es.1.in data/orlaveta.es.1 @ONLY)
configure_file(debian/changelog.in debian/changelog @ONLY)

install(FILES ${PROJECT_BINARY_DIR}/data/${ORLAVETA_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/data/${ORLAVETA_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN ITEMS 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/data/icons/orlaveta-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${ORLAVETA_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/orlaveta.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${ORLAVETA_ID}.svg)

# The manual pages and the changelog go compressed, as Debian has them: gzip -9, and -n so that
# the archive holds no name or time stamp and every build gives the same bytes.
find_program(ORLAVETA_GZIP gzip REQUIRED)
set(comprimidos)
function(orlaveta_comprimir fuente salida)
    set(salida ${PROJECT_BINARY_DIR}/comprimidos/${salida})
    get_filename_component(carpeta ${salida} DIRECTORY)
    add_custom_command(OUTPUT ${salida}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${carpeta}
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/${fuente} ${salida}
        COMMAND ${ORLAVETA_GZIP} -9nf ${salida}
        DEPENDS ${PROJECT_BINARY_DIR}/${fuente}
        VERBATIM)
    set(comprimidos ${comprimidos} ${salida}.gz PARENT_SCOPE)
endfunction()
orlaveta_comprimir(data/orlaveta.1 man1/orlaveta.1)
orlaveta_comprimir(data/orlaveta.es.1 es/man1/orlaveta.1)
orlaveta_comprimir(debian/changelog changelog)
add_custom_target(orlaveta_comprimidos ALL DEPENDS ${comprimidos})

install(FILES ${PROJECT_BINARY_DIR}/comprimidos/man1/orlaveta.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/comprimidos/es/man1/orlaveta.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/es/man1)
# The version is native to the package (no Debian revision), so its changelog is changelog.gz.
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/comprimidos/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A stripped install on Linux (the package's: CPack strips what it packages) leaves out the
# compilers' notes (.comment) too, as Debian's own packages do.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(programas ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:orlaveta>)
    if(TARGET guardian)
        list(APPEND programas ${CMAKE_INSTALL_LIBEXECDIR}/orlaveta/$<TARGET_FILE_NAME:guardian>)
    endif()
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(programa IN ITEMS ${programas})
                execute_process(COMMAND [[${CMAKE_OBJCOPY}]] --remove-section=.comment
                                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${programa}\"
                                COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
