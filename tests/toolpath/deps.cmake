set(GROUP_LIBS geos_c)
# Compiled on its own: its kRound20 and kPiF are also those of CorrOracle.h.
set(GROUP_NO_UNITY RadiusCorrectionFilesTest.cpp)
