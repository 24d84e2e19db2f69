// Interface of the graphics primitives: lines, boxes, pixels, bitmaps, images and scrolls.
#pragma once

#include <cstdint>

extern int MaxX;            // right edge of the screen (639 in graphics)
extern int MaxY;            // bottom edge of the screen (479 in graphics)
extern unsigned pixelcolor; // colour of lines, outlines and pixels
extern unsigned fillcolor;  // colour of filled boxes (0..15)
extern unsigned video_addr; // segment of display memory (0xA000, 0xAE98 under ET kind 7)

void Setcolor(int c);
void setfillstyle(int pattern, int color);
void Setwritemode(int mode);
void setwritemode(int mode);
int WriteMode(); // the write mode held by the display (0 copy, 1 XOR, 2 OR, 3 AND)
void putpixel(int x, int y, int color);
int getpixel(int x, int y);
void LineX(int x1, int y, int x2, int y2 = 0);
void LineY(int x, int y1, int x2, int y2);
void line(int x1, int y1, int x2, int y2);
void rectangle(int x1, int y1, int x2, int y2);
void bar(int x1, int y1, int x2, int y2);
void Bar(int x1, int y1, int x2, int y2);
void DrawX8(const uint8_t *bitmap, int x, int y, int bytes, int rows, int color, int background);
void getimage(int x1, int y1, int x2, int y2, void *buffer);
void putimage(int x, int y, const void *image, int op);
unsigned imagesize(int l, int t, int r, int b);
// Allocates and fills an image of the box; the caller owns it (free with Cfarfree).
uint8_t *GetImage(int L, int T, int R, int B);
void ScrollUp(int x1, int y1, int x2, int y2, int y3);
void ScrollDn(int x1, int y1, int x2, int y2, int y3);
void VGA16();
void closegraph();
void InitGraph();
