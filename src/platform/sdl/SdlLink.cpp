// Keeps the SDL backend library non-empty while it has no other sources.
namespace quor::sdl {
int SdlLinkAnchor = 0;
}
