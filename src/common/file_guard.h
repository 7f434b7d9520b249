// The files of the run, kept apart: every input that a job of the run
// names, the run's outputs and the work files of fixed name that the run
// writes or reads in the working folder. An output is never opened on an
// input, and an input is never read from a file the run writes: that would
// destroy the user's file or lose the run's own output. Two names are the
// same file when they lead to the same device and inode (hard and symbolic
// links count), or, where a file does not exist, when their normalised
// absolute paths agree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelo {

// The work files of fixed name in the working folder: the two unknowns
// censuses and the two matrix dumps (the matrix file A_MAT of the file set
// and the local option file are named apart).
inline constexpr std::string_view kWorkFileNames[] = {"UNBL.txt", "UNBH.txt", "ATA_MAT", "QXX_MAT"};
inline constexpr std::string_view kMatrixFileName = "A_MAT";

struct FileGuard {
    std::vector<std::string> inputs;   // the run file and every name of the run's IF lines
    std::vector<std::string> outputs;  // log, listing, result, graphics, XML file, A_MAT
    std::vector<std::string> workFiles;  // the names of kWorkFileNames and the local option file
    std::string optionFile;            // the local option file of the option store
    // A job was refused or a work file could not be written: the run ends
    // with exit status 2 although its job loop ran to the end.
    bool runFailed = false;
    // The current job named an input that the run writes: it is skipped.
    bool jobInputRefused = false;
    // The status of the opening of A_MAT with the file set (0: open). A
    // matrix file that could not be opened counts only for a job that asks
    // for the dump.
    int matrixOpenStatus = 0;

    void reset() { *this = FileGuard{}; }
};
FileGuard& fileGuard();

// The names, each once, in their first order: a run file names the same
// inputs in every job.
std::vector<std::string> distinctNames(std::vector<std::string> names);

// True when a and b name the same file (see above); an empty name is no file.
bool sameFileName(const std::string& a, const std::string& b);
// True when name is one of the names in list.
bool sameFileAsAny(const std::string& name, const std::vector<std::string>& list);

// The first output or work file of the run that name is, else empty.
std::string writtenByRun(const std::string& name);
// The first input of the run that name is, else empty.
std::string readByRun(const std::string& name);

// The check of a job's coordinate or measurement file before it is opened:
// a file that the run writes (an output or a work file) is refused with
// message 1050, the job marked to be skipped and the run marked as failed.
// True when refused.
bool refuseJobInput(const std::string& name);

// The check of a work file before it is written: a work file that is an
// input of the run, or that cannot be opened for writing (status non-zero),
// is message 1051 and marks the run as failed. True when refused.
bool refuseWorkFile(const std::string& name);
void reportWorkFileNotWritten(const std::string& name, int status);

}  // namespace zelo
