// The SDL2 backend: a real window that presents our framebuffer and turns
// SDL's keys, text input, mouse and wheel into window messages; cursors,
// clipboard and audio.
#pragma once

#include <memory>
#include <string>

#include "platform/Backend.h"

namespace quor {

class SdlBackend : public Backend {
public:
    // Opens the window (client size w x h, maximised when asked; without a
    // window manager the size stays). Null with a reason when there is no
    // display.
    static std::unique_ptr<SdlBackend> Create(i32 w, i32 h, bool maximise, std::string* error);
    ~SdlBackend() override;

    // The pixels the window shows, read back from the display server.
    bool GrabWindow(Image& out);
    // Called when the connection to the display server breaks. It must not
    // return (the display library ends the process when it does) and must
    // not touch the window again.
    static void SetDisplayLostHandler(void (*handler)());

    Image& Screen() override { return screen_; }
    void ResizeScreen(i32 w, i32 h) override;
    bool PollMessage(Message& m, bool inBox) override;
    void Present() override;
    u32 Ticks() override;
    void Sleep(u32 ms) override;
    void WaitMessage(u32 ms, bool inBox) override;
    void WarpPointer(i32 x, i32 y) override;
    void SetCursor(SysCursor c) override;
    void SetTitle(const std::string& utf8) override;
    void Capture(bool on) override;
    void Beep(i32 kind) override;
    bool PlayWav(const std::string& path) override;
    void StopSound() override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& utf8) override;
    bool ClipboardImage(Image&) override { return false; }  // SDL carries text only
    u32 ButtonsHeld() override;
    bool IsHeadless() const override { return false; }

private:
    SdlBackend() = default;
    struct Impl;
    std::unique_ptr<Impl> d_;
    Image screen_;
};

}  // namespace quor
