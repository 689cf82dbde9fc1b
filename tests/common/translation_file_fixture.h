// A translation file of the test's own in a fresh folder, and the message table and
// translator put back as they were when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/message_table.h"
#include "support/translation.h"

class TranslationFileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pt_translation_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "lang.ini").string();
  }
  void TearDown() override {
    CloseTranslation();
    TranslationFileName.clear();
    Messages().Reset();
    std::filesystem::remove_all(dir_);
  }
  // The text is written as it stands in the program: Windows-1251.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  std::filesystem::path dir_;
  std::string path_;
};
