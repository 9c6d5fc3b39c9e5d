/* Writes an area of the X screen as RGB bytes, row by row, for the window tests:
   they look at the screen many times a second, and a grab through ImageMagick's
   import takes about five times the CPU of this one. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: grab_area X Y WIDTH HEIGHT\n");
        return 2;
    }
    int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "grab_area: no display\n");
        return 1;
    }
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image) {
        fprintf(stderr, "grab_area: the area is not on the screen\n");
        return 1;
    }
    unsigned char* rgb = malloc((size_t)w * (size_t)h * 3);
    unsigned char* out = rgb;
    for (int j = 0; j < h; j++) {
        for (int i = 0; i < w; i++) {
            unsigned long pixel = XGetPixel(image, i, j);
            *out++ = (unsigned char)((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
            *out++ = (unsigned char)((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
            *out++ = (unsigned char)((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
        }
    }
    fwrite(rgb, 1, (size_t)w * (size_t)h * 3, stdout);
    free(rgb);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
