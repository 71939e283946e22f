# The web interface: built with npm (type check and Vite) whenever its sources change, then
# turned by our own generator into a source of the api layer that holds every built file.

find_program(ZV_NPM npm REQUIRED)

add_executable(embed_web_assets ${CMAKE_SOURCE_DIR}/tools/embed_web_assets.cpp)
target_link_libraries(embed_web_assets PRIVATE PkgConfig::SODIUM)

set(ZV_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(ZV_WEB_DIST ${CMAKE_BINARY_DIR}/web-dist)
set(ZV_WEB_STAMP ${CMAKE_BINARY_DIR}/web-dist.stamp)
set(ZV_WEB_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/web_assets_data.cpp)

file(GLOB_RECURSE zv_web_sources CONFIGURE_DEPENDS
  ${ZV_WEB_DIR}/src/* ${ZV_WEB_DIR}/public/*)
list(FILTER zv_web_sources EXCLUDE REGEX "\\.test\\.ts$")
list(APPEND zv_web_sources
  ${ZV_WEB_DIR}/index.html ${ZV_WEB_DIR}/package.json ${ZV_WEB_DIR}/package-lock.json
  ${ZV_WEB_DIR}/vite.config.ts ${ZV_WEB_DIR}/tsconfig.json)

add_custom_command(
  OUTPUT ${ZV_WEB_STAMP}
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/web-deps.sh
  COMMAND ${ZV_NPM} run --silent build -- --outDir ${ZV_WEB_DIST} --emptyOutDir --logLevel warn
  COMMAND ${CMAKE_COMMAND} -E touch ${ZV_WEB_STAMP}
  WORKING_DIRECTORY ${ZV_WEB_DIR}
  DEPENDS ${zv_web_sources}
  COMMENT "Building the web interface"
  VERBATIM)

add_custom_command(
  OUTPUT ${ZV_WEB_ASSETS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND embed_web_assets ${ZV_WEB_DIST} ${ZV_WEB_ASSETS_CPP}
  DEPENDS embed_web_assets ${ZV_WEB_STAMP}
  COMMENT "Embedding the web interface"
  VERBATIM)

target_sources(zv_api PRIVATE ${ZV_WEB_ASSETS_CPP})
