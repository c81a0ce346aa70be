// The files the kit generator makes, kept in memory by path so that a run can either write them below
// a folder or compare them with a folder that holds an earlier run's output.
#pragma once

#include "tools/kitgen/Canvas.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class KitOutput
{
public:
    // Paths are relative to the asset folder, with '/' between folders.
    void addBytes(const std::string& path, std::vector<uint8_t> bytes);
    void addText(const std::string& path, const std::string& text);
    // A PNG of the canvas: RGB when every pixel is opaque, RGBA otherwise. False when encoding fails.
    bool addPng(const std::string& path, const Canvas& canvas);

    bool has(const std::string& path) const { return files.count(path) != 0; }
    const std::map<std::string, std::vector<uint8_t>>& getFiles() const { return files; }

    // Writes every file below root, creating folders; false (with a message on stderr) on any failure.
    bool writeTo(const std::string& root) const;
    // Compares with the files below root: every file must exist with the same bytes and root must hold
    // no other file. Each difference is printed on stderr; true when there is none.
    bool compareWith(const std::string& root) const;

private:
    std::map<std::string, std::vector<uint8_t>> files;
};
