# The SDL smoke test drives the real window backend.
set(GROUP_LIBS platform_sdl)
# SDL adds -D_REENTRANT.
set(GROUP_OWN_PCH ON)
# Compiled on its own: its kW, kH and DrawScene are also those of SdlSmokeTest.
set(GROUP_NO_UNITY ViewSdlTest.cpp)
