#pragma once
// The German texts of the three pages and the rules that fill them in for a
// mode and for the installed versions. UTF-8; markup tags as the markup label
// draws them.
#include <optional>
#include <string>

#include "wizard/version_number.h"

namespace nv {

// Window and page 1.
extern const char* const kApplicationTitle;       // "Import von TK7 + PK2"
extern const char* const kFormCaption;            // caption before the build date
extern const char* const kTopInfoCaption;         // lblTopInfo (markup)
extern const char* const kImportGroupCaption;     // gbxImport
extern const char* const kPkImportCaption;        // cbxPkImport
extern const char* const kNkImportCaption;        // cbxNKImport
extern const char* const kTkImportInfoCaption;    // lblTKImportinfo
extern const char* const kDirChoiceCaption;       // lblDirChoice (page 2)

// Buttons and actions.
extern const char* const kNextCaption;            // "&Weiter"
extern const char* const kBackCaption;            // "&Zurück"
extern const char* const kCloseCaption;           // "S&chließen"
extern const char* const kImportCaption;          // "&Import starten"
extern const char* const kCacheCaption;           // cbxCache

// The build date the caption names, and the caption with it:
// caption + " vom " + the date in the short format with a four-digit year.
std::string FormCaptionWithBuildDate();
// The build date in the system's short date format ("09.12.2009").
std::string BuildDateText();

// The installed versions; 8.0 and 3.0 when nothing is registered.
struct TargetVersions {
  TVersionNumber Kassero{8, 0, 0, 0};
  TVersionNumber Postkontor{3, 0, 0, 0};

  bool AreDefaults() const {
    return Kassero == TVersionNumber{8, 0, 0, 0} && Postkontor == TVersionNumber{3, 0, 0, 0};
  }
};

// Every "3.0" becomes the mail version, then every "8.0" the invoicing
// version (case-sensitive, major.minor). Applied to the five captions that
// name versions only when the versions are not the defaults.
std::string RewriteVersionCaption(const std::string& caption, const TargetVersions& versions);

// Page 1: the hint under the check boxes, present for modes 1 and 16 only.
std::optional<std::string> FirstHintText(int mode, const TargetVersions& versions);
inline bool NextButtonEnabled(int mode) { return mode > 0; }

// Page 2, per mode.
struct SourceLayout {
  std::string PathsCaption;   // gbxPaths
  std::string ProductText;    // markup, also put into the import hint
  std::string ImportHint;     // lblImportHint (markup)
  bool MailDataRowVisible = false;
  bool UserRowVisible = false;  // never shown
};
SourceLayout SourceLayoutForMode(int mode);

// Page 3 headers: the left label's lines and the right label's markup with
// the locations (data values in windows-1252, converted here).
std::string PageThreeHeaderLeft(int mode);
std::string PageThreeHeaderRight(int mode, const std::string& dataPath, const std::string& mailDataPath,
                                 const std::string& databasePath);

}  // namespace nv
