#pragma once

// Languages a device may report.
enum class SystemLanguage {
  Unknown = 0,
  English,
  ChineseSimplified,
  ChineseTraditional,
  French,
  German,
  Italian,
  Japanese,
  Korean,
  Portuguese,
  Russian,
  Spanish,
};
