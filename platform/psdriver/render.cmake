# The core driver's render side: its entry points and their hooking, the device object, the
# render helper for plug-ins, and the PostScript writer with its N-up procedures and booklet
# imposition.
qvx_platform_piece(qvx_psdriver_render FOLDER psdriver BELOW qvx_psdriver_model
  HEADERS booklet_order.h booklet_pages.h core_ps.h nup_layout.h nup_prolog.h pdev.h ppd_features.h printer_features.h
          ps_job_setup.h ps_output.h ps_writer.h render_device.h render_entry_points.h)
target_sources(qvx_psdriver_render PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/booklet_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/booklet_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_ps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nup_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nup_prolog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pdev.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ppd_features.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ps_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ps_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_entry_points.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_escape.cpp
)
