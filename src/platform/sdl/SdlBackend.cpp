/*
 * Runs the program in an SDL window: callers draw into the screen_ image, Present copies it to the
 * window, and PollMessage turns SDL events into Windows-style messages. One event may become
 * several messages, so they pass through a queue that is emptied before SDL is asked again. Create
 * has to succeed first, since it sets up the video system, the window, the renderer and the first
 * screen size. Audio starts only with the first sound and uses one device, which each new sound
 * reopens. Where SDL does not reach far enough, the code talks to X11 directly on SDL's own
 * display connection.
 */
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#undef None  // X11's macro; SysCursor::None is ours

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/Cp1252.h"

namespace quor {

struct SdlBackend::Impl {
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    SDL_Texture* tex = nullptr;
    // The size tex was made for; Present compares it with screen_ to decide whether a new texture
    // is needed.
    i32 texW = 0, texH = 0;
    // Indexed by SysCursor. An entry is null where the system cursor could not be created.
    SDL_Cursor* cursors[5] = {};
    SDL_AudioDeviceID audio = 0;
    std::deque<Message> pending;
    // Follows the left Alt key only, from its own key events, and holds back text input while it
    // is down.
    bool altDown = false;
};

namespace {

void (*gDisplayLost)() = nullptr;

// Xlib calls this when the connection to the display breaks. It is the last chance for the program
// to act, and nothing done here may use that display again.
int OnDisplayIoError(Display*) {
    if (gDisplayLost) gDisplayLost();
    return 0;  // the display library then ends the process itself
}

// Letters become their upper-case ASCII codes and F keys count on from kVkF1, so F5 is kVkF1 + 4.
// Left and right modifiers share one code. 0 means the key has no code here, and PollMessage then
// sends no key message for it.
u32 VkOfKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return u32('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return u32('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return kVkF1 + u32(k - SDLK_F1);
    switch (k) {
    case SDLK_BACKSPACE: return kVkBack;
    case SDLK_TAB: return kVkTab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return kVkReturn;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_SPACE: return kVkSpace;
    case SDLK_PAGEUP: return kVkPrior;
    case SDLK_PAGEDOWN: return kVkNext;
    case SDLK_END: return kVkEnd;
    case SDLK_HOME: return kVkHome;
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_DELETE: return kVkDelete;
    case SDLK_LCTRL: case SDLK_RCTRL: return kVkControl;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return kVkShift;
    case SDLK_LALT: case SDLK_RALT: return kVkMenu;
    default: return 0;
    }
}

// Right Alt is left out: many layouts use it as AltGr to type characters, which must not look like
// Alt shortcuts.
u32 ModsOf(u16 mod) {
    return ((mod & KMOD_SHIFT) ? u32(kModShift) : 0u) | ((mod & KMOD_CTRL) ? u32(kModCtrl) : 0u) |
           ((mod & KMOD_LALT) ? u32(kModAlt) : 0u);
}

// Reads the state SDL holds at the moment of the call, which may already be newer than the event
// being translated.
u32 MouseFlagsNow() {
    u32 s = SDL_GetMouseState(nullptr, nullptr);
    u16 mod = SDL_GetModState();
    return ((s & SDL_BUTTON_LMASK) ? u32(kMkLeft) : 0u) | ((s & SDL_BUTTON_RMASK) ? u32(kMkRight) : 0u) |
           ((s & SDL_BUTTON_MMASK) ? u32(kMkMiddle) : 0u) | ((mod & KMOD_SHIFT) ? u32(kMkShift) : 0u) |
           ((mod & KMOD_CTRL) ? u32(kMkControl) : 0u);
}

// Whether a window manager runs on the window's display (it announces
// itself on the root window).
bool HasWindowManager(SDL_Window* win) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the structure, so it must be set first.
    SDL_VERSION(&info.version);
    // Other video systems, and a failed query, count as having a window manager, so Create gives
    // it time to maximise the window.
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* dpy = info.info.x11.display;
    // With True the atom is looked up but not created; 0 means that no client of this display has
    // ever used the name.
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property still returns Success, only with no items, so both tests are needed.
    const bool found = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &items, &after, &data) == Success &&
                       items > 0;
    if (data) XFree(data);
    return found;
}

}  // namespace

// Returns null with a reason in error, if given, when video, window or renderer cannot be had. The
// hints come before SDL_Init because SDL reads them during set-up. On success the window has its
// first size and screen_ matches it.
std::unique_ptr<SdlBackend> SdlBackend::Create(i32 w, i32 h, bool maximise, std::string* error) {
    // Keeps SDL from turning SIGINT and SIGTERM into quit events, which PollMessage does not
    // translate.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // The window's pixels go to the display server directly (shared memory):
    // SDL's default on X11 puts an OpenGL texture behind the window surface,
    // whose start-up (a software GL under Xvfb) costs most of a second.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // A window nobody can see is no window: a driver without a display
    // counts only when it was asked for by name.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "dummy" || driver == "offscreen") && !std::getenv("SDL_VIDEODRIVER")) {
        if (error) *error = "no display";
        SDL_Quit();
        return nullptr;
    }
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->d_ = std::make_unique<Impl>();
    Impl& d = *b->d_;
    d.win = SDL_CreateWindow("", 50, 50, w, h, SDL_WINDOW_RESIZABLE | (maximise ? SDL_WINDOW_MAXIMIZED : 0));
    if (!d.win) {
        if (error) *error = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    d.ren = SDL_CreateRenderer(d.win, -1, SDL_RENDERER_SOFTWARE);
    if (!d.ren) {
        if (error) *error = SDL_GetError();
        SDL_DestroyWindow(d.win);
        SDL_Quit();
        return nullptr;
    }
    // Let a window manager maximise it; without one (Xvfb) the window takes
    // the display's usable area itself.
    int cw = w, ch = h;
    if (maximise) {
        // Without a window manager nobody will: no waiting for it then.
        const int waits = HasWindowManager(d.win) ? 15 : 0;
        // Maximising happens asynchronously. This waits up to 15 * 20 = 300 ms and stops as soon
        // as the size differs from the one asked for.
        for (int k = 0; k < waits && cw == w && ch == h; ++k) {
            SDL_PumpEvents();
            SDL_Delay(20);
            SDL_GetWindowSize(d.win, &cw, &ch);
        }
        SDL_Rect r;
        if (cw == w && ch == h && SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(d.win), &r) == 0 && r.w > 0 &&
            r.h > 0) {
            SDL_SetWindowPosition(d.win, r.x, r.y);
            SDL_SetWindowSize(d.win, r.w, r.h);
            SDL_PumpEvents();
        }
    }
    // Asks again, because the window may have been maximised or resized above; the image has to
    // start at the real size.
    SDL_GetWindowSize(d.win, &cw, &ch);
    b->screen_.Resize(cw, ch, 0xD0D0D0);
    d.cursors[int(SysCursor::Arrow)] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    d.cursors[int(SysCursor::Cross)] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
    d.cursors[int(SysCursor::Relief)] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    d.cursors[int(SysCursor::Help)] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAITARROW);
    // Without text input SDL sends no SDL_TEXTINPUT events, and these are the only source of
    // kWmChar.
    SDL_StartTextInput();
    XSetIOErrorHandler(OnDisplayIoError);
    return b;
}

void SdlBackend::SetDisplayLostHandler(void (*handler)()) { gDisplayLost = handler; }

SdlBackend::~SdlBackend() {
    if (!d_) return;
    if (d_->audio) SDL_CloseAudioDevice(d_->audio);
    for (SDL_Cursor* c : d_->cursors)
        if (c) SDL_FreeCursor(c);
    // The texture belongs to the renderer and the renderer draws to the window, so they are
    // released in that order.
    if (d_->tex) SDL_DestroyTexture(d_->tex);
    if (d_->ren) SDL_DestroyRenderer(d_->ren);
    if (d_->win) SDL_DestroyWindow(d_->win);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_Quit();
}

// Changes only the image; the texture follows at the next Present. PollMessage reports a new
// window size but does not call this, so the receiver of kWmSize has to.
void SdlBackend::ResizeScreen(i32 w, i32 h) { screen_.Resize(w, h, 0xD0D0D0); }

// Hands out one message per call, oldest first. The unnamed flag has no effect here.
bool SdlBackend::PollMessage(Message& out, bool) {
    Impl& d = *d_;
    SDL_Event e;
    // Goes on past events that yield no message, so false means that SDL has nothing left to
    // report.
    while (d.pending.empty() && SDL_PollEvent(&e)) {
        Message m;
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            u32 vk = VkOfKey(e.key.keysym.sym);
            u32 mods = ModsOf(e.key.keysym.mod);
            if (e.key.keysym.sym == SDLK_LALT) d.altDown = e.type == SDL_KEYDOWN;
            // Ctrl together with Alt is how AltGr is often reported, so that pair does not count
            // as Alt.
            bool alt = (mods & kModAlt) && !(mods & kModCtrl);
            // Keys without a code still type: their characters arrive as SDL_TEXTINPUT.
            if (!vk) break;
            m.msg = e.type == SDL_KEYDOWN ? kWmKeyDown : kWmKeyUp;
            m.wParam = vk;
            m.mods = mods;
            // The Windows layout: repeat count 1 in the low word, scan code from bit 16, Alt in
            // bit 29, previously down in bit 30, released in bit 31. A repeating key with scan
            // code 0x1E gives 0x401E0001; a release sets both top bits.
            m.lParam = i32(1u | (ScanCodeOfVk(vk) << 16) | (alt ? (1u << 29) : 0u) |
                           (e.type == SDL_KEYUP ? 0xC0000000u : (e.key.repeat ? 0x40000000u : 0u)));
            d.pending.push_back(m);
            // Alt + a character goes by the character of the layout.
            if (e.type == SDL_KEYDOWN && alt && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) {
                // Queued behind its key-down, as on Windows. For Alt+F the key message carries 'F'
                // and this one the key symbol 'f'.
                Message s = m;
                s.msg = kWmSysChar;
                s.wParam = u32(e.key.keysym.sym < 128 ? e.key.keysym.sym : vk);
                d.pending.push_back(s);
            }
            break;
        }
        case SDL_TEXTINPUT: {
            if (d.altDown) break;  // already given as an Alt key
            // One message per Windows-1252 byte. The u8 cast keeps the upper half positive: 0xE4
            // arrives as 228, not as a negative value.
            for (char ch : Utf8ToCp1252Dropped(e.text.text)) {
                m.msg = kWmChar;
                m.wParam = u8(ch);
                m.lParam = 1;
                d.pending.push_back(m);
            }
            break;
        }
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            i32 x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
            i32 y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
            m.wParam = MouseFlagsNow();
            m.lParam = MakeLParam(x, y);
            if (e.type == SDL_MOUSEMOTION) m.msg = kWmMouseMove;
            else {
                // Buttons other than left, right and middle leave the switch before the push, so
                // they give no message.
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                if (e.button.button == SDL_BUTTON_LEFT) m.msg = down ? kWmLeftDown : kWmLeftUp;
                else if (e.button.button == SDL_BUTTON_RIGHT) m.msg = down ? kWmRightDown : kWmRightUp;
                else if (e.button.button == SDL_BUTTON_MIDDLE) m.msg = down ? kWmMiddleDown : kWmMiddleUp;
                else break;
            }
            d.pending.push_back(m);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // One notch is 120, as on Windows. A flipped wheel reports reversed signs, which are
            // turned back here.
            i32 delta = e.wheel.y * 120;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
            m.msg = kWmWheel;
            // The delta goes into the high word as a signed 16-bit value: one notch back is -120,
            // or 0xFF88, giving 0xFF880000 plus the flags.
            m.wParam = (u32(u16(i16(delta))) << 16) | MouseFlagsNow();
            d.pending.push_back(m);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                m.msg = kWmSize;
                // Width and height travel whole in the two parameters, not packed into one as on
                // Windows.
                m.wParam = u32(e.window.data1);
                m.lParam = e.window.data2;
                d.pending.push_back(m);
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // screen_ still holds the last picture, so uncovered areas are repainted at once
                // without troubling the program.
                Present();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                m.msg = kWmActivate;
                d.pending.push_back(m);
            } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                // The close box: the program asks its quit question.
                m.msg = kWmClose;
                d.pending.push_back(m);
            }
            break;
        default: break;
        }
    }
    if (d.pending.empty()) return false;
    out = d.pending.front();
    d.pending.pop_front();
    return true;
}

void SdlBackend::Present() {
    Impl& d = *d_;
    if (screen_.w <= 0 || screen_.h <= 0) return;
    // The texture is remade when screen_ has changed size. If that fails, tex stays null and the
    // next call tries again.
    if (!d.tex || d.texW != screen_.w || d.texH != screen_.h) {
        if (d.tex) SDL_DestroyTexture(d.tex);
        d.tex = SDL_CreateTexture(d.ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, screen_.w, screen_.h);
        d.texW = screen_.w;
        d.texH = screen_.h;
        if (!d.tex) return;
    }
    // RGB888 has the 0x00RRGGBB layout of the image's pixels, and w * 4 bytes per row relies on
    // rows without padding.
    SDL_UpdateTexture(d.tex, nullptr, screen_.px.data(), screen_.w * 4);
    SDL_RenderClear(d.ren);
    // Drawn at its own size, not stretched, so until screen_ is resized to a larger window the
    // rest shows the clear colour.
    SDL_Rect r{0, 0, screen_.w, screen_.h};
    SDL_RenderCopy(d.ren, d.tex, nullptr, &r);
    SDL_RenderPresent(d.ren);
}

// Reads the pixels back from the X server, so it returns what the window really shows rather than
// screen_. Works on X11 only; out is left alone when it returns false. XGetImage needs the window
// mapped and fully on the screen.
bool SdlBackend::GrabWindow(Image& out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(d_->win, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* dpy = info.info.x11.display;
    // Lets the server finish the drawing already sent, or the copy could show an older picture.
    XSync(dpy, False);
    int w = 0, h = 0;
    SDL_GetWindowSize(d_->win, &w, &h);
    XImage* img = XGetImage(dpy, info.info.x11.window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!img) return false;
    out = Image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned long p = XGetPixel(img, x, y);
            // Scales a channel of any width to 0..255. With mask 0xF800 the shift is 11 and the
            // maximum 31, so a value of 16 becomes 16 * 255 / 31 = 131. An empty mask must return
            // early, as the search for its lowest bit would never end.
            auto chan = [&](unsigned long mask) -> u32 {
                if (!mask) return 0;
                int shift = 0;
                while (!((mask >> shift) & 1)) ++shift;
                unsigned long v = (p & mask) >> shift, max = mask >> shift;
                return u32(v * 255 / max);
            };
            out.Row(y)[x] = (chan(img->red_mask) << 16) | (chan(img->green_mask) << 8) | chan(img->blue_mask);
        }
    XDestroyImage(img);
    return true;
}

u32 SdlBackend::Ticks() { return SDL_GetTicks(); }
void SdlBackend::Sleep(u32 ms) { SDL_Delay(ms); }

void SdlBackend::WaitMessage(u32 ms, bool) {
    // Messages already queued here are unknown to SDL and would not wake it, so the wait must not
    // start.
    if (!d_->pending.empty()) return;
    // With a null event SDL leaves what arrives in its own queue, where PollMessage finds it.
    SDL_WaitEventTimeout(nullptr, int(ms));
}
void SdlBackend::WarpPointer(i32 x, i32 y) { SDL_WarpMouseInWindow(d_->win, x, y); }

void SdlBackend::SetCursor(SysCursor c) {
    if (c == SysCursor::None) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    // If this cursor could not be created, the previous shape stays.
    if (SDL_Cursor* cur = d_->cursors[int(c)]) SDL_SetCursor(cur);
}

void SdlBackend::SetTitle(const std::string& utf8) {
    SDL_SetWindowTitle(d_->win, utf8.c_str());
    // SDL writes the legacy WM_NAME as UTF-8 bytes, which window managers
    // that read that property show as Latin-1 ("Ã\u0084rger"): write it, and
    // the icon name, in the X standard encodings (Latin-1 STRING, else
    // compound text).
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(d_->win, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* dpy = info.info.x11.display;
    char* list[1] = {const_cast<char*>(utf8.c_str())};
    XTextProperty prop;
    // Negative results are failures, and the title set by SDL then remains. A positive one only
    // counts characters that could not be converted, and the property is still usable.
    if (Xutf8TextListToTextProperty(dpy, list, 1, XStdICCTextStyle, &prop) < Success) return;
    XSetWMName(dpy, info.info.x11.window, &prop);
    XSetWMIconName(dpy, info.info.x11.window, &prop);
    XFree(prop.value);
    // These requests bypass SDL, so they are sent now instead of waiting in Xlib's buffer.
    XFlush(dpy);
}
void SdlBackend::Capture(bool on) { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

namespace {

// The sound libraries below SDL write their search for a device to stderr
// (dozens of lines on a machine without one). Their words are not ours and
// a missing device only means silence: stderr is closed to them while the
// audio starts and a device opens.
class TQuietStderr {
public:
    TQuietStderr() {
        // Text buffered so far is written out first, or it would end up in /dev/null. The
        // redirection covers the whole process, so the object should live only briefly.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~TQuietStderr() {
        // Flushed before the descriptor is restored, so that text buffered meanwhile does not
        // appear afterwards.
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    TQuietStderr(const TQuietStderr&) = delete;
    TQuietStderr& operator=(const TQuietStderr&) = delete;

private:
    int saved_ = -1;
};

bool StartAudio() {
    // A failed start is not remembered; the next sound tries again.
    if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
    const TQuietStderr quiet;
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// One audio device for beeps and cues; a failure only means silence.
SDL_AudioDeviceID OpenAudio(SDL_AudioDeviceID& dev, const SDL_AudioSpec& want) {
    // Closing the device cuts off the sound still playing and allows another format. dev is zeroed
    // so that a failure below leaves no stale handle.
    if (dev) {
        SDL_CloseAudioDevice(dev);
        dev = 0;
    }
    if (!StartAudio()) return 0;
    const TQuietStderr quiet;
    // Allowing no changes makes SDL convert to the hardware's format itself, so callers can queue
    // samples just as want describes them.
    dev = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    return dev;
}

}  // namespace

void SdlBackend::Beep(i32 kind) {
    SDL_AudioSpec want{};
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    if (!OpenAudio(d_->audio, want)) return;
    // Kind 0 is 880 Hz and others rise in steps of 110, so kind 2 is 660 Hz. The buffer holds
    // 22050 / 8 = 2756 samples, about an eighth of a second, as a square wave taken from the sign
    // of a sine.
    double freq = kind == 0 ? 880.0 : 440.0 + 110.0 * kind;
    std::vector<i16> samples(22050 / 8);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = i16(std::sin(2.0 * M_PI * freq * double(i) / 22050.0) >= 0 ? 6000 : -6000);
    SDL_QueueAudio(d_->audio, samples.data(), u32(samples.size() * sizeof(i16)));
    // A device opens paused; without this the queued samples would stay silent.
    SDL_PauseAudioDevice(d_->audio, 0);
}

// Returns as soon as the sound is queued, without waiting for its end. The file is loaded before
// the device is reopened, so an unreadable one leaves the current sound playing.
bool SdlBackend::PlayWav(const std::string& path) {
    if (!StartAudio()) return false;
    SDL_AudioSpec spec;
    u8* buf = nullptr;
    u32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buf, &len)) return false;
    bool ok = OpenAudio(d_->audio, spec) != 0;
    if (ok) {
        SDL_QueueAudio(d_->audio, buf, len);
        SDL_PauseAudioDevice(d_->audio, 0);
    }
    // SDL_QueueAudio has copied the samples, so the buffer can go while they are still playing.
    SDL_FreeWAV(buf);
    return ok;
}

void SdlBackend::StopSound() {
    // The device stays open and running, merely with nothing left to play.
    if (d_->audio) SDL_ClearQueuedAudio(d_->audio);
}

std::string SdlBackend::ClipboardText() {
    char* t = SDL_GetClipboardText();
    std::string s = t ? t : "";
    SDL_free(t);
    return s;
}

void SdlBackend::SetClipboardText(const std::string& utf8) { SDL_SetClipboardText(utf8.c_str()); }

// The state dates from the last time SDL gathered events, so a loop that waits for a release has
// to keep polling or waiting for messages.
u32 SdlBackend::ButtonsHeld() {
    u32 s = SDL_GetMouseState(nullptr, nullptr);
    return ((s & SDL_BUTTON_LMASK) ? u32(kMkLeft) : 0u) | ((s & SDL_BUTTON_RMASK) ? u32(kMkRight) : 0u) |
           ((s & SDL_BUTTON_MMASK) ? u32(kMkMiddle) : 0u);
}

}  // namespace quor
