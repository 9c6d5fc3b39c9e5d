// Images used all the time, loaded once at start-up.
#pragma once

extern int rankScoreImage;
extern int rankChainImage;
extern int rankLevelImage;
extern int fieldFrameImage;
extern int fieldBackImage;
extern int gaugeFrameImage;
extern int musicImages[5];
extern int blockImages[13];
extern int scoreFrameImage;
extern int playNelImage;
extern int playNel3Image;
extern int playOrkaImage;
extern int playNel2Image;
extern int playOrka2Image;
extern int digitImagesSmall[10];
extern int digitImagesLarge[10];

int LoadSharedImages();     // also creates theSaveData and reads the save file
int ReleaseSharedImages();  // writes the save file and destroys theSaveData first
int DrawNumber(int x, int y, const char* text, int size, double scale);
