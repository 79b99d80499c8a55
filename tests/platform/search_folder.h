#pragma once
// The folder the search tests walk: names in every case, a long name, a hidden
// file, a read-only one, one without extension, one whose extension is long,
// and folders, one of them matching *.txt and one with a long name.
#include "platform/platform.h"
#include "temp_dir.h"

class SearchFolder : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    writeHostFile("b.txt");
    writeHostFile("A.txt");
    writeHostFile("c.TXT");
    writeHostFile("Long File Name.txt", "long");
    writeHostFile(".hidden.txt");
    writeHostFile("ro.txt", "ro", 0444);
    writeHostFile("noext");
    writeHostFile("readme.text");
    makeHostDir("dir.txt");
    makeHostDir("Sub");
    writeHostFile("Sub/inner.txt");
    makeHostDir("Sub Folder");
    writeHostFile("Sub Folder/inner.txt");
  }

  void TearDown() override {
    // End a search a test left running: on Windows it holds its folder.
    ShortText none;
    findFirst(makeText("nodir\\none"), &none);
    TempDirTest::TearDown();
  }
};
