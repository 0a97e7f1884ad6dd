# The SDL smoke test drives the real window backend.
set(GROUP_LIBS platform_sdl)
