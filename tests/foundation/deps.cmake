# Compiled on their own: their local helpers (P, kPi, kBack) share names with
# those of other files of the group.
set(GROUP_NO_UNITY geometry/CurveFlatteningTest.cpp geometry/GeometryTest.cpp view/ViewProgressTest.cpp)
