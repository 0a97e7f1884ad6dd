set(GROUP_LIBS geos_c)
# The tool table runs over the same stand-ins of the foundation services as
# the font tests.
list(APPEND group_src ${CMAKE_CURRENT_SOURCE_DIR}/fonts/doubles/NeighbourDoubles.cpp)
# The view pen of the drawing view is also defined by those doubles; the
# doubles (linked first) win.
list(APPEND GROUP_LIBS "-Wl,--allow-multiple-definition")
