// BaseHtmlHelp: the help engine. Loads one HTML help file, splits it into
// its numbered topics and writes the page of one topic into the scratch
// page "vorntemphelp.htm" beside the help file, which the help window shows.
//
// Help file (UTF-8 text, read up to its first zero byte):
//   - "<title>...</title>" (small letters) gives the help window's caption;
//   - the body lies between the first "<BODY" and the last "</BODY" (any
//     case) outside comments and scripts; a help file must have a "</BODY";
//   - topic n begins with "<!--%Index" n "&" w "," h "%-->" and ends just
//     before "<!--%/Index" n "%-->"; topics are numbered 0, 1, 2, ... and
//     reading stops at the first number without a start marker;
//   - a link to topic n is an address whose last four characters are n
//     (for example "topic0007"); the help window reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "secondary/StringXP/StringXP.h"

class BaseHtmlHelp {
 public:
  // One topic: its text (from its start marker up to its end marker) and
  // the two numbers of its start marker, recorded only.
  struct IndexHelp {
    StringXP<char> topic;
    int32_t height = 0;
    int32_t width = 0;
  };

  // Largest help file read (bigger ones are refused with a log entry) and
  // the most topic text kept in memory (topics may overlap).
  static constexpr std::size_t kMaxHelpFileBytes = 16u * 1024u * 1024u;
  static constexpr std::size_t kMaxTopicBytes = 64u * 1024u * 1024u;
  // Largest topic page written when the body content recurs in the file.
  static constexpr std::size_t kMaxPageBytes = 64u * 1024u * 1024u;

  // Reads folder + fileName (or, when that file is missing, the English help
  // file "..._English.htm" in the same folder) and splits it into topics.
  // Throws std::out_of_range with a readable message when no help file
  // could be read or the text has no "</BODY" outside comments and scripts.
  // helpFolder ends with "/" (or is empty for the current folder).
  BaseHtmlHelp(const char* fileName, const char* helpFolder);
  virtual ~BaseHtmlHelp();

  BaseHtmlHelp(const BaseHtmlHelp&) = delete;
  BaseHtmlHelp& operator=(const BaseHtmlHelp&) = delete;

  // helpFolder + "vorntemphelp.htm".
  StringXP<char> TempPagePath() const;
  // The text of the help file's title element (empty when it has none).
  std::string Title() const;

  // Builds the page of topic `index` (0xFFFFFFFF: the last entry, the
  // default topic after a complete parse) and writes it to the scratch
  // page. Mode 1 re-reads the help file and shows the topic in place of the
  // whole body; any other mode joins the page head kept at construction,
  // the topic and the page tail, with the background colour put into the
  // body tag the first time. Returns the topic's entry, or null (after a
  // log entry) when there is no such topic.
  IndexHelp* ShowTopic(uint32_t index, unsigned char mode, const char* backgroundColour);

  // The topics read: topic n at index n, then (after a complete parse) the
  // default topic.
  const std::vector<IndexHelp>& Topics() const { return topics_; }

  static const char kDefaultTopic[];  // "No Help topic is associated with this item."
  static const char kScratchPage[];   // "vorntemphelp.htm"
  static const char kLogSource[];     // "secondary/BaseHtmlHelp/BaseHtmlHelp"

 protected:
  // help text := the file's bytes up to the first zero byte, or empty (with
  // a log entry) when neither the file nor its English fallback is read.
  void LoadHelpFile(const std::string& path);
  // Splits the help text into topics; see the file comment.
  void ParseIndex();
  // Builds the page of the current page's topic and writes it.
  void BuildPage(unsigned char mode, const char* colour);

 private:
  enum class ReadResult { NotOpened, Read, TooLarge, Failed };
  static ReadResult ReadHelpBytes(const std::string& path, std::string& out);

  bool bodyAttributesInserted_ = false;
  std::string currentPage_;   // topic text being built; after a build, the scratch page path
  std::string helpText_;      // the help file's text; emptied after a complete parse and after mode-1 builds
  std::string tempPagePath_;  // helpFolder_ + "vorntemphelp.htm"
  std::string helpFolder_;
  std::string fileName_;
  std::string title_;
  std::string pageHead_;      // help text up to the body content, then the script and font opening
  std::string pageTail_;      // "</font>" and the help text from the last "</BODY" on
  std::vector<IndexHelp> topics_;
  std::string loadProblem_;   // why the last LoadHelpFile left the text empty
};
