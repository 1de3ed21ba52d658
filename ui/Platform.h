// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class DriveTable;
class FileSystem;
class SettingsStore;
class PictureLoader;
class MessageBox;
class Program;

// The services the windows are given; the program builds the real ones, tests their own.
struct Platform {
    DriveTable& drives;
    FileSystem& files;
    SettingsStore& settings;
    PictureLoader& pictures;
    MessageBox& messages;
    Program& program;
};
