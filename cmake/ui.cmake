# ui.cmake — the user-interface library kivui: the widget kit and the application shell on FLTK 1.3.
find_path(FLTK_HEADER_DIR FL/Fl.H REQUIRED)
find_library(FLTK_LIBRARY fltk REQUIRED)
find_library(FLTK_IMAGES_LIBRARY fltk_images REQUIRED)
find_package(X11 REQUIRED)

file(GLOB UI_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/kivelements/*.cpp
  ${CMAKE_SOURCE_DIR}/ui/*.cpp
  ${CMAKE_SOURCE_DIR}/ui/*/*.cpp)
add_library(kivui STATIC ${UI_SOURCES})
target_include_directories(kivui SYSTEM PUBLIC ${FLTK_HEADER_DIR})
target_link_libraries(kivui PUBLIC kivcore ${FLTK_IMAGES_LIBRARY} ${FLTK_LIBRARY} X11::X11)
kiv_fast_build(kivui <spdlog/spdlog.h> <FL/Fl.H> <FL/Fl_Window.H> <FL/Fl_Box.H> <FL/fl_draw.H>)
kiv_batch_by_folder(kivui)

# The program: its folder holds the resources copied beside it (TextFiles and the rest).
add_executable(kivvekplus ${CMAKE_SOURCE_DIR}/main.cpp)
target_link_libraries(kivvekplus PRIVATE kivui)
add_dependencies(kivvekplus kivresources)
