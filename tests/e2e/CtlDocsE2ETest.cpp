// The manual page and the bash completion that vr60ctl makes of its own --help
// (--help-man, --completion bash): nothing of --help lost, nothing misread.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "support/Files.h"
#include "support/Processes.h"

namespace {

std::string RoffDashes(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

std::string FirstWord(const std::string& line)
{
    const size_t start = line.find_first_not_of(' ');
    return line.substr(start, line.find(' ', start) - start);
}

} // namespace

TEST(CtlDocs, manPageHoldsEveryOptionCommandAndExitCodeOfHelp)
{
    const std::string help = RunCtl({"--help"}).out;
    const CtlResult man = RunCtl({"--help-man"});
    ASSERT_EQ(man.status, 0) << man.err;

    bool commands = false;
    int checked = 0;
    for (const std::string& line : Lines(help)) {
        if (line == "commands:") {
            commands = true;
            continue;
        }
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || indent == 0 || indent > 5)
            continue;
        const std::string word = FirstWord(line);
        std::string tag;
        if (std::isdigit(static_cast<unsigned char>(word[0])))
            tag = ".TP\n\\fB" + word + "\\fR\n";
        else if (word[0] == '-' || commands)
            tag = ".TP\n\\fB" + RoffDashes(word) + "\\fR";
        else
            continue;
        EXPECT_TRUE(Contains(man.out, tag)) << "missing: " << line;
        ++checked;
    }
    EXPECT_GT(checked, 40);

    // No text line may be read as a request: only the generator's own start with '.'.
    const std::set<std::string> requests = {".TH", ".SH", ".TP", ".PP", ".IP", ".RS", ".RE", ".nf", ".fi", ".br", ".nh", ".ad", ".\\\""};
    for (const std::string& line : Lines(man.out)) {
        if (!line.empty() && (line[0] == '.' || line[0] == '\'')) {
            EXPECT_EQ(requests.count(line.substr(0, 3)), 1u) << line;
        }
    }
}

TEST(CtlDocs, manPageNamesEveryVariableAndFileReadAndKeepsTheDatabaseUrlWhole)
{
    const std::string help = RunCtl({"--help"}).out;
    const CtlResult man = RunCtl({"--help-man"});
    ASSERT_EQ(man.status, 0) << man.err;
    const size_t environment = man.out.find(".SH ENVIRONMENT\n");
    const size_t files = man.out.find(".SH FILES\n");
    ASSERT_NE(environment, std::string::npos);
    ASSERT_NE(files, std::string::npos);
    const std::string variables = man.out.substr(environment, files - environment);
    for (const char* name : {"VR60_TRACE", "VR60_DB", "VR60_PORT_DIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        EXPECT_TRUE(Contains(variables, std::string(".TP\n\\fB") + name + "\\fR")) << name;
        EXPECT_TRUE(Contains(help, std::string("\n  ") + name)) << name;
    }
    EXPECT_TRUE(Contains(man.out.substr(files), "/TRAXELO/VR40LINK/records.sqlite\\fR\n")) << man.out.substr(files);
    const std::string url = "postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME";
    EXPECT_TRUE(Contains(help, " " + url + ",")) << help;
    EXPECT_TRUE(Contains(man.out, " " + url + ",")) << man.out;
}

TEST(CtlDocs, bashCompletionOffersWhatTheHelpNames)
{
    const CtlResult completion = RunCtl({"--completion", "bash"});
    ASSERT_EQ(completion.status, 0) << completion.err;
    ScratchDir dir;
    std::ofstream(dir.file("vr60ctl.bash")) << completion.out;

    // What is typed -> the candidates, cut as readline replaces them (after '=').
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"vr60ctl tr", "tracks"},
        {"vr60ctl --b", "--baud"},
        {"vr60ctl --baud 4", "4800 460800"},
        {"vr60ctl --yes help fa", "factory-reset"},
        {"vr60ctl gps c", "cold-start"},
        {"vr60ctl tracks e", "erase"},
        {"vr60ctl poi delete 2,", "2,1 2,3 2,4"},
        {"vr60ctl settings unit=", "KM MI MN"},
        {"vr60ctl settings log=OFF spd-f", "spd-font="},
        {"vr60ctl download --o", "--out"},
        {"vr60ctl download --out x.sbp --c", "--clear"},
        {"vr60ctl selftest --items rtc,g", "rtc,g-sensor-id rtc,gps-rmc"},
        {"vr60ctl --port COM7 analyze x.sbp --max-g", "--max-gap"},
        {"vr60ctl ini get", "get getlong"},
        // Options of a command that also has sub-commands, arguments that repeat, options on
        // the help's second line, every value of a setting, a comma list's further items, and
        // the command after the global options that take a value.
        {"vr60ctl records --s", "--serial --since --summary"},
        {"vr60ctl logbook --", "--help --json --rules"},
        {"vr60ctl logbook best --rules gp", "gp3s gpstc"},
        {"vr60ctl analyze a.sbp --rules=v", "vr60"},
        {"vr60ctl post ", "gpstc"},
        {"vr60ctl post gpstc a.sbp --f", "--form-url"},
        {"vr60ctl logbook --json b", "best"},
        {"vr60ctl logbook add ", "a.sbp b.sbp"},
        {"vr60ctl logbook add a.sbp b", "b.sbp"},
        {"vr60ctl load a.sbp ", ""},
        {"vr60ctl analyze a.sbp --max-", "--max-hdop --max-accel --max-speed-error --max-gap --max-jump --max-dropout"},
        {"vr60ctl analyze --max-jump 5 ", "a.sbp b.sbp"},
        {"vr60ctl settings gmt=+1", "+10:00 +10:30 +11:00 +11:30 +12:00 +12:30 +13:00"},
        {"vr60ctl settings gmt=-03:", "30 00"},
        {"vr60ctl settings spd-avg=6", "6 60"},
        {"vr60ctl selftest --items rtc,", "rtc,sfm-id rtc,m-sensor-id rtc,g-sensor-id rtc,battery rtc,gps-rmc rtc,buzzer "
                                          "rtc,lcd+bk-lite rtc,vibrator rtc,touch-keys"},
        {"vr60ctl selftest --items=rtc,b", "rtc,battery rtc,buzzer"},
        {"vr60ctl --db sqlite:x.db rec", "records"},
        {"vr60ctl --db sqlite:x.db --port COM7 logbook a", "add"},
        {"vr60ctl --db ", ""},
        {"vr60ctl username -- -", ""},
    };
    std::filesystem::create_directory(dir.path / "logs");   // where file names are completed
    std::ofstream(dir.file("logs/a.sbp")).put('x');
    std::ofstream(dir.file("logs/b.sbp")).put('x');
    std::ofstream script(dir.file("run.sh"));
    script << "cd " << dir.file("logs") << " && . ../vr60ctl.bash\n";
    for (const auto& c : cases)
        script << "COMP_LINE='" << c.first << "'; COMP_POINT=${#COMP_LINE}; _vr60ctl; echo \"${COMPREPLY[*]}\"\n";
    script.close();
    ASSERT_EQ(std::system(("bash " + dir.file("run.sh") + " >" + dir.file("out.txt") + " 2>&1").c_str()), 0);

    const std::vector<std::string> got = Lines(ReadText(dir.file("out.txt")));
    ASSERT_EQ(got.size(), cases.size()) << ReadText(dir.file("out.txt"));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(got[i], cases[i].second) << cases[i].first;
}
