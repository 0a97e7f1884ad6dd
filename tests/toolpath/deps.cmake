set(GROUP_LIBS geos_c)
# The tool table runs over the same stand-ins of the foundation services as
# the font tests.
list(APPEND group_src ${CMAKE_CURRENT_SOURCE_DIR}/fonts/doubles/NeighbourDoubles.cpp)
