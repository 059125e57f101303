// bare_allegro.cpp -- the floor for the idle-CPU measure: the same screen opened the same way,
// then nothing but sleeping, for the given number of seconds.
#include <allegro.h>

#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? atoi(argv[1]) : 30;
    if (allegro_init() != 0) return 1;
    install_timer();
    install_keyboard();
    install_mouse();
    set_color_depth(32);
    int width = 0, height = 0;
    bool opened = get_desktop_resolution(&width, &height) == 0 &&
                  set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, width, height, 0, 0) == 0;
    if (!opened && set_gfx_mode(GFX_AUTODETECT_WINDOWED, 1024, 768, 0, 0) != 0) return 1;
    sleep(seconds);
    return 0;
}
