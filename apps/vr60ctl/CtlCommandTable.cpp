// The commands of vr60ctl, the options before them and the exit statuses, in the order
// --help and the manual page list them.

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "CtlCommand.h"
#include "CtlInterrupt.h"
#include "analysis/AnalysisRules.h"
#include "analysis/LogCompare.h"
#include "connection/ConnectionSequence.h"
#include "platform/ResultCode.h"

namespace {

std::vector<CtlForm> SelfTestForms()
{
    std::vector<CommandOption> options = {
        {"items", "a list of test items", "LIST", "the items to run",
         "the selection of VR60Test.ini"},
        {"snr", nullptr, nullptr, "run the GPS SNR check (it waits 15 s for the receiver)"},
        {"no-snr", nullptr, nullptr, "skip it", "as VR60Test.ini says"},
    };
    for (const CommandOption& o : FollowUpOptions())
        options.push_back(o);
    options.push_back({"station-slot", "a slot name", "SLOT",
                       "run as a worker of station: progress lines for it, the file not written back, a stop "
                       "on its input"});
    return {{nullptr, options, {},
             "run the self test as \"Start \" on the Test page does, with the selection, the thresholds, the "
             "expected versions and the auto clear / power-off of VR60Test.ini in the working directory (written "
             "back). After the run, whatever its verdict, the full clear and the power off follow as auto_log_clear "
             "and auto_poweroff say (each on when the file or key is missing; a line says so before connecting); "
             "the switches decide for this run only and are not written back. Then one line per selected item "
             "(passed or failed), the battery, SNR and version readings, and the result: PASS, FAIL, or the box "
             "that stopped the run"}};
}

std::vector<CtlForm> StationForms()
{
    std::vector<CommandOption> options = {
        {"ports", "a list of ports", "LIST", "the ports or device paths to test on, by commas"},
        {"all", nullptr, nullptr, "every USB serial port and port alias, as they come and go"},
        {"count", "a number", "N", "end after N units in all", "run until Ctrl-C or SIGTERM"},
        {"items", "a list of test items", "LIST", "the items to run", "the selection of VR60Test.ini"},
        {"snr", nullptr, nullptr, "run the GPS SNR check (it waits 15 s for the receiver)"},
        {"no-snr", nullptr, nullptr, "skip it", "as VR60Test.ini says"},
    };
    for (const CommandOption& o : FollowUpOptions())
        options.push_back(o);
    return {{nullptr, options, {},
             "the self test on many ports at once, one worker process a port: a port's unit is tested when the "
             "port appears (and not again before it was unplugged), each under its own serial number and its slot "
             "in the records; \"VR60Test.ini\" is read at each unit's start and never written. A stop (Ctrl-C, "
             "SIGTERM) ends every unit's run as interrupted and sends each unit only the leave-link request"}};
}

std::vector<CommandOption> LogbookListOptions()
{
    return {{"json", nullptr, nullptr, "print a JSON array (best: an object, category to result)"},
            {"rules", "a rule set", "R", std::string("the rule set the results are computed under: ") + RuleSetNames(),
             RuleSetName(kDefaultRuleSet)}};
}

std::string Seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s", s);
    return text;
}

std::string BaudRates()
{
    std::string rates;
    for (long rate : kBaudRates)
        rates += (rates.empty() ? "" : " ") + std::to_string(rate);
    return rates;
}

} // namespace

const std::vector<CommandOption>& GlobalOptions()
{
    static const std::vector<CommandOption> options = {
        {"port", "a port: COMn or a device path", "PORT",
         "COMn (as listed by 'ports') or a device path such as /dev/ttyACM0. A port that connects is "
         "remembered for the next time",
         "the port of the last successful connection, else the first USB serial device or port alias, else "
         "the first listed port ('ports' marks it)"},
        {"baud", "a baud rate", "RATE", BaudRates(), std::to_string(CtlOptions{}.baud)},
        {"yes", nullptr, nullptr, "answer Yes to questions", "No when stdin is not a terminal"},
        {"db", "a URL", "URL",
         "the records database (test records, logbook). URL: postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME, "
         "sqlite:PATH, or empty for the local default",
         "VR60_DB, else the local default"},
    };
    return options;
}

const std::vector<ExitStatus>& ExitStatuses()
{
    static const std::vector<ExitStatus> statuses = [] {
        std::vector<ExitStatus> rows = {{kOk, ResultCodeMeaning(kOk)},
                                        {kUsageError, "a bad command line: nothing was opened or sent"}};
        for (int code : kFailureCodes)
            rows.push_back({code, ResultCodeMeaning(code)});
        std::stable_sort(rows.begin(), rows.end(), [](const ExitStatus& a, const ExitStatus& b) { return a.code < b.code; });
        rows.push_back({InterruptedStatus(SIGINT), "interrupted by SIGINT (Ctrl-C): the running operation stops and "
                                                   "the device gets no request but the one that leaves link mode"});
        rows.push_back({InterruptedStatus(SIGTERM), "interrupted by SIGTERM, as by SIGINT"});
        return rows;
    }();
    return statuses;
}

const std::vector<CtlCommand>& CtlCommands()
{
    static const std::vector<CtlCommand> commands = {
        {"ports", RunPorts,
         {{.text = "list the serial ports as the window lists them, with each system path, and mark the one used "
                   "without --port"}}},
        {"info", RunInfo, {{.text = "connect as the Connect button does, print the identity, disconnect"}}},
        {"settings", RunSettings, {{nullptr, {}, {"[NAME=VALUE...]"}, SettingsText()}},
         {{kTimeOut, "the settings could not be read at connect: nothing is written or shown"},
          {kRefused, ExtendedSettingNames() + " on firmware without the extended settings block"}}},
        {"factory-reset", RunFactoryReset, {{.text = "restore the device's factory settings"}}},
        {"loginfo", RunLogInfo, {{.text = "read where the log ring lies and how far it is filled"}}},
        {"download", RunDownload,
         {{nullptr,
           {{"out", "a file name", "FILE", "the file the log goes into",
             "the name proposed at connect, SERIAL_USER_DATE_TIME.sbp in the current folder"},
            {"clear", nullptr, nullptr,
             "after a complete download that is safely on disk, run the full clear (log, track slots, "
             "waypoints), as \"Auto clear\" does"},
            {"no-clear", nullptr, nullptr, "never clear",
             "auto_log_clear_after_download in ./VR60Test.ini decides (off when missing), and a line says when "
             "it is on"}},
           {},
           "download the log into FILE. The blocks go into a partial file beside it (big.sbp: big.partial.sbp) "
           "and only a complete download, synced to disk, replaces FILE; after a stop, an unplugged logger or a "
           "failed write an earlier FILE is as it was and the message log says what the partial file holds. A "
           "FILE that is not a regular file (a device, a pipe) is written directly"}},
         {{kEmptyFile, "no log data"},
          {kTimeOut, "a block went unanswered, or the log-area query failed"},
          {kIncomplete, "the clear after it was incomplete"},
          {kDeclined, "FILE exists and the question was answered No (use --yes)"},
          {kCannotOpen, "FILE cannot be created"},
          {kWriteFailed, "a write failed"}}},
        {"clear", RunClear,
         {{nullptr, {{"quick", nullptr, nullptr, "erase the log only (message 11)"}}, {}, "erase the log, the four track slots and the four waypoint slots"}},
         {{kIncomplete, "the log was cleared, a track slot or waypoint was not"},
          {kNoAck, "--quick on firmware that does not acknowledge message 11"}}},
        {"top10", RunTop10,
         {{nullptr,
           {{"clear", nullptr, nullptr, "erase the tables"}},
           {},
           "list the maximum-speed and maximum-average-speed tables in the device's unit"}}},
        {"username", RunUserName,
         {{nullptr, {}, {"NAME"},
           "write the user name: blanks are dropped, 1 to 15 bytes of UTF-8 remain (a letter such as Ä takes "
           "two), and no control character"}},
         {{kRefused, "refused before connecting, with a message naming the byte count or the character"},
          {kWriteFailed, "the device echoed another name"}}},
        {"serial", RunSerial,
         {{nullptr, FollowUpOptions(), {"NUMBER"},
           "write the serial number (0..999999999, blanks dropped); then, whatever the write gave, the full "
           "clear (log, track slots, waypoints) and the power off as auto_log_clear and auto_poweroff in "
           "./VR60Test.ini say (each on when the file or key is missing; a line before connecting says which "
           "follow and how to skip them)"}},
         {{kRefused, "refused before connecting"}, {kWriteFailed, "the device echoed another number"}}},
        {"reboot", RunReboot, {{.text = "reboot the device (the connection ends)"}}},
        {"nmea", RunNmea,
         {{"on", {}, {}, "forward the GPS receiver's NMEA output to the port"}, {"off", {}, {}, "stop forwarding it"}}},
        {"gps", RunGps,
         {{"on", {}, {}, "switch the GPS receiver on"},
          {"off", {}, {}, "switch it off"},
          {"cold-start", {}, {}, "switch forwarding on, then cold-start the receiver (the connection ends)"}},
         {{kIncomplete, "cold-start: the forwarding was not acknowledged"}}},
        {"debug-flag", RunDebugFlag, {{.text = "set the link debug flag"}}},
        {"power-off", RunPowerOff,
         {{nullptr,
           {{"clear", nullptr, nullptr,
             "run the full clear first and switch off only when it succeeded (else the clear's status; the "
             "device stays on)"}},
           {},
           "switch the device off"}}},
        {"tracks", RunTracks,
         {{"download", {}, {},
           "copy the 64 KB track store into VR40_TRK_64KB.bin in the working directory (replaced only when all "
           "65536 bytes arrived) and convert it; print each slot's point count"},
          {"convert", {}, {},
           "convert VR40_TRK_64KB.bin: TRKn_HHMMSS.NMEA per track and, when it has points, .NMEA.gpx and "
           ".NMEA.kml through gpsbabel; no device needed"},
          {"erase", {}, {"[SLOTS]"}, "erase track slots, then download again"},
          {"upload", {}, {},
           "erase the store and write VR40_TRK_64KB_X.BIN (exactly 65536 bytes) into it"},
          {"untag", {}, {"[SLOTS]"}, "invalidate the slots' tags"}},
         {{kTimeOut, "download: a block went unanswered"},
          {kWriteFailed, "download: the image could not be written"},
          {kConverterFailed, "a gpsbabel run failed"},
          {kRefused, "the image is not 65536 bytes (upload: before anything is erased)"},
          {kIncomplete, "erase: a slot's erase failed"},
          {kNoAck, "upload: a slot did not erase; nothing was written"}},
         "SLOTS: a comma list of 1..4 such as 1,3; default all four"},
        {"poi", RunPoi,
         {{"read", {}, {"[SLOTS]"}, "read the points of interest"},
          {"delete", {}, {"[SLOTS]"}, "delete them"},
          {"write", {}, {"N=LAT,LON..."},
           "write slot N (1..4): degrees with up to seven decimals, latitude within 90, longitude within 180; a "
           "pair that is not one is reported and not sent, the others go on"},
          {"map", {}, {}, "print the web map link of the default coordinate and open it"}},
         {{kIncomplete, "read: an empty slot; write: a pair that is not one"},
          {kRefused, "write: no pair is valid (nothing is sent, before connecting)"}},
         "SLOTS: a comma list of 1..4 such as 1,3; default all four"},
        {"ini", RunIni,
         {{"get", {}, {"FILE", "SECTION", "KEY", "[DEFAULT]"}, "print the text read (SECTION \"\" is the unnamed section)"},
          {"getlong", {}, {"FILE", "SECTION", "KEY", "DEFAULT"}, "print the number read"},
          {"put", {}, {"FILE", "SECTION", "KEY", "VALUE"}, "write a key"},
          {"putlong", {}, {"FILE", "SECTION", "KEY", "NUMBER"}, "write a number"},
          {"delete", {}, {"FILE", "SECTION", "[KEY]"}, "delete a key, or without KEY the whole section"}},
         {{kNoLink, "the file cannot be rewritten (the old file stays as it was)"}}},
        {"testconfig", RunTestConfig,
         {{.text = "load VR60Test.ini from the working directory and print every field"},
          {"save", {}, {}, "load it and save it as \"Button_ini_test\" does, in one replace of the file"}},
         {{kRefused, "save: a box does not hold an integer"},
          {kWriteFailed, "save: the file cannot be written (it stays as it was)"}}},
        {"selftest", RunSelfTest, SelfTestForms(),
         {{kTestFailed, "an item failed"},
          {kNoAck, "the start was not acknowledged"},
          {kTimeOut, "no result in time"},
          {kNoLink, "the port went away (the unit pulled out; nothing more is sent)"},
          {kRefused, "nothing selected, or a box not an integer"}},
         "LIST: a comma list (no blanks) of " + [] {
             std::string items;
             for (const std::string& item : SelfTestItemNames())
                 items += (items.empty() ? "" : ", ") + item;
             return items;
         }() + ". After a pass, a failed clear or power-off gives that step's status"},
        {"station", RunStation, StationForms(),
         {{kTestFailed, "a unit did not pass"}}},
        {"load", RunLoad,
         {{nullptr, {}, {"FILE"},
           "load an .sbp log into the point grid as \"Load SBP file\" does and print its lines; a file that does "
           "not look like a log is loaded after a warning line"}}},
        {"convert", RunConvert,
         {{nullptr,
           {{"split", nullptr, nullptr, "tick \"Split Log\""},
            {"gpx-speed", nullptr, nullptr,
             "also write BASE.speed.gpx (BASE: FILE's name without its extension): GPX 1.0 with the speed, course and speed error of every point, written "
             "without gpsbabel. Another logger's log (.sbn, .ubx, .oao, .gpy, GPX) is converted into this file "
             "alone"}},
           {"FILE"},
           "load FILE, then \"Log Convert\" it: .NMEA .plt .csv, and .gpx .kml through gpsbabel, in the working "
           "directory; the statistics line comes last"}},
         {{kConverterFailed, "a gpsbabel run failed"},
          {kIncomplete, "--gpx-speed: another logger's log was not read whole (the points before the fault are "
                        "written)"}}},
        {"maplink", RunMapLink,
         {{nullptr, {}, {"FILE", "ROW"}, "print the web map link of point ROW (1-based) of FILE"}}},
        {"analyze", RunAnalyze,
         {{nullptr, AnalyzeOptions(), {"FILE"},
           "best speeds of a log: 2 s, 10 s, 5 x 10 s, 100 m, 250 m, 500 m, nautical mile, 1 h, alpha 500, "
           "distance and time moving, each with its speed error and run, under a rule set (docs/analysis.md); "
           "the options change the rule set's limits. FILE is an .sbp log or another logger's .sbn, .ubx, .oao, "
           ".gpy or GPX log, told by its content"}},
         {{kIncomplete, "the file was not read whole (more than 512 MiB, or a read failed part-way)"},
          {kNotALog, "the file is empty or not a log"},
          {kCannotOpen, "the file cannot be opened"}}},
        {"post", RunPost,
         {{"gpstc",
           {{"out", "a file name", "PAGE", "where the page goes", "FILE-gpstc.html in the working directory"},
            {"form-url", "a URL", "URL", "where the page's Send button posts it",
             "none: the page is for copying the values over"},
            {"no-open", nullptr, nullptr, "do not open the page in the browser"}},
           {"FILE"},
           "write the ranking site's form filled in from FILE under the gpstc rules (date, 2 s, 5 x 10 s, 1 h, "
           "alpha 500, nautical mile in knots, distance in km, method D) and open it in the browser"}},
         {{kWriteFailed, "the page could not be written"},
          {kIncomplete, "no browser could be started, or the file was not read whole"},
          {kNotALog, "the file is not a log"}}},
        {"compare", RunCompare,
         {{nullptr,
           {{"rules", "a rule set", "R", std::string("the rule set the results are computed under: ") + RuleSetNames(),
             RuleSetName(kDefaultRuleSet)},
            {"max-lag", "a value", "S", "flag a log whose positions lag its speeds by more than S seconds",
             Seconds(CompareOptions{}.maxPositionLag)}},
           {"FILE", "FILE..."},
           "several logs of one session side by side: each one's clock offset to the first (found from the "
           "speeds, to 0.1 s), then each category's result and error per log and its difference to the first, "
           "in knots"}},
         {{kIncomplete, "an offset was not found or a log was not read whole"},
          {kNotALog, "a file is not a log"},
          {kCannotOpen, "a file cannot be opened"}}},
        {"records", RunRecords,
         {{nullptr,
           {{"serial", "a serial number", "N", "only the unit with this serial number"},
            {"since", "a day", "YYYY-MM-DD", "only the records from this day (UTC) on"},
            {"json", nullptr, nullptr, "print a JSON array"},
            {"csv", nullptr, nullptr, "print one CSV line per record"},
            {"summary", nullptr, nullptr,
             "per day: units tested, passed, failed, and the item that failed most; per day and station, the "
             "first-pass yield (units whose first test of the day passed)"}},
           {},
           "list the stored self-test records, oldest first"},
          {"sync", {}, {},
           "deliver the records waiting in the local outbox, each once and only to the database it was meant "
           "for; with --db only that database's"}},
         {{kIncomplete, "sync: a database cannot be reached or some records still wait"},
          {kCannotOpen, "the database cannot be opened"}}},
        {"logbook", RunLogbook,
         {{nullptr, LogbookListOptions(), {}, "the sessions of the logbook, newest first, with their results"},
          {"best", LogbookListOptions(), {}, "the personal best of each category"},
          {"add", {}, {"FILE..."}, "add logs (one session per content, whatever the name)"},
          {"remove", {}, {"WHAT..."},
           "remove sessions (the log files stay) named by file, SHA-256 (8 or more digits) or day "
           "(YYYY-MM-DD, UTC)"}},
         {{kCannotOpen, "add: a file cannot be read (the others are added); the database cannot be opened"},
          {kNotALog, "add: a file is not a log"},
          {kRefused, "remove: a WHAT names no session (nothing is removed)"}}},
    };
    return commands;
}
