# The installed Vesk library: vesk::vesk (shared) and vesk::vesk_static.
include(${CMAKE_CURRENT_LIST_DIR}/vesk-targets.cmake)
