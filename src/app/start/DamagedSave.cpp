#include "app/start/DamagedSave.h"

#include <filesystem>
#include <system_error>

#include "platform/Language.h"
#include "platform/Platform.h"

namespace {

// Where the player can find it: a portable game names its files relative to its folder.
std::string FullPath(const Files& files, const char* gamePath) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(files.NativePath(gamePath), ec);
    return ec ? files.NativePath(gamePath) : path.lexically_normal().string();
}

}  // namespace

DamagedSaveNotice TellDamagedSave(const SaveReadOutcome& outcome, const Platform& platform) {
    const Files& files = platform.GameFiles();
    DamagedSaveNotice notice;
    const bool restored = outcome.kind == SaveReadOutcome::DamagedRestored;
    if (!restored && outcome.kind != SaveReadOutcome::DamagedStartedFresh) return notice;
    const std::string aside = FullPath(files, kDamagedSaveFile);
    notice.line = FullPath(files, kSaveFile) + " is damaged (" + outcome.fault + "): ";
    std::error_code ec;
    if (outcome.keptAside)
        notice.line += "kept as " + aside;
    else if (std::filesystem::exists(aside, ec))
        notice.line += "not kept, " + aside + " holds an earlier damaged save";
    else
        notice.line += "could not be kept as " + aside;
    notice.line += restored ? "; restored from " + FullPath(files, kSaveBackupFile) : "; starting with a fresh save";
    // TRANSLATORS: the notice on the title when the save was damaged and the one before it is taken; fits in 628 pixels
    const std::string back = platform.GameLanguage().Tr("セーブデータが壊れていたため、ひとつ前のセーブに戻しました");
    // TRANSLATORS: the notice on the title when the save was damaged and no sound one is left; fits in 628 pixels
    const std::string fresh = platform.GameLanguage().Tr("セーブデータが壊れていたため、新しいセーブで始めます");
    notice.title = platform.System().Cp932ToUtf8(restored ? back : fresh);
    return notice;
}

std::string DamagedStatisticsNotice(const std::string& fault, const Platform& platform) {
    if (fault.empty()) return "";
    // TRANSLATORS: the notice on the title when the statistics file was damaged; fits in 628 pixels
    return platform.GameLanguage().Tr("統計ファイルが壊れていたため、統計を最初からつけ直します");
}
