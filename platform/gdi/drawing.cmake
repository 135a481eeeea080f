# The graphics layer's drawing side: objects, fonts, text, paths, regions, raster contexts and
# the PostScript that printer contexts draw with.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QVX_DRAWING REQUIRED IMPORTED_TARGET fontconfig freetype2 cairo harfbuzz fribidi)

target_sources(qvx_gdi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dc_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dc_drawing_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_rect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing_libraries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_choices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_enum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_face.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ps_draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ps_draw_prolog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/raster_dc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/raster_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/region.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_shaping.cpp
)
# Only their headers: the libraries themselves are loaded on first use (drawing_libraries.h).
target_include_directories(qvx_gdi PRIVATE ${QVX_DRAWING_INCLUDE_DIRS})
target_link_libraries(qvx_gdi PRIVATE qvx_library_loader)
if(QVX_SANITIZE OR QVX_FUZZ)
  target_sources(qvx_gdi PRIVATE ${CMAKE_CURRENT_LIST_DIR}/font_sanitizer_suppressions.cpp)
endif()
# Sanitizer builds start with the drawing libraries loaded: at a process's exit the leak checker's
# tracer crashes ("Tracer caught signal 11") while it reads the thread-local storage of libraries
# loaded after the start (seen with this toolchain; with use_tls=0 it does not crash), which says
# nothing of the code under test.
if(QVX_SANITIZE)
  target_link_libraries(qvx_gdi PUBLIC PkgConfig::QVX_DRAWING)
endif()
