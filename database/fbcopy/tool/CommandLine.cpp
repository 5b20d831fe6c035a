/*
 * Turns the three command line arguments into an Args: a string of letters, then source and
 * destination. The letters are split in one pass into the operation and the options, because Args
 * needs its operation when it is built and the options are set on it afterwards. Bad input is not
 * thrown but left as text in error, which the caller must check.
 */
#include "database/fbcopy/tool/CommandLine.h"

#include <cctype>

namespace fbcopy {
namespace {

// Expects upper case. OpNone tells the caller that the letter must be an option.
int OperationOf(char letter) {
    switch (letter) {
    case 'D':
        return OpDefine;
    case 'A':
        return OpAlter;
    case 'C':
        return OpCopy;
    case 'S':
        return OpSingleStep;
    case 'X':
        return OpCompare;
    default:
        return OpNone;
    }
}

// Sets the flag of one option letter (upper case); false for a letter that
// is no option.
bool SetOption(Args& args, char letter) {
    switch (letter) {
    case 'U':
        args.updateOnFail = true;
        return true;
    case 'E':
        args.singleTransaction = true;
        return true;
    case 'K':
        args.keepGoing = true;
        return true;
    case 'N':
        args.notNullInAlter = false;
        return true;
    case 'F':
        args.fireTriggers = true;
        return true;
    case 'V':
        args.verbose = true;
        return true;
    case 'H':
        args.html = true;
        return true;
    case '1':
        // The digits add up: 1 and 3 together show the same and the extra rows.
        args.rowsToShow |= ShowSame;
        return true;
    case '2':
        args.rowsToShow |= ShowMissing;
        return true;
    case '3':
        args.rowsToShow |= ShowExtra;
        return true;
    case '4':
        args.rowsToShow |= ShowDifferent;
        return true;
    default:
        return false;
    }
}

} // namespace

Args ArgsFromCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.size() != 3) {
        Args args(OpNone, std::string(), std::string());
        args.error = "Expected three arguments: operation and options, source, destination.";
        return args;
    }
    int operation = OpNone;
    std::string problem;
    std::string options;
    for (const char c : arguments[0]) {
        // toupper is undefined for negative values, which a plain char may hold, hence the cast.
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const int op = OperationOf(letter);
        if (op == OpNone) {
            // Repeating an operation is harmless: SS is S, while SC reports a problem and keeps S.
            options += letter;
        } else if (operation != OpNone && operation != op) {
            problem = "Give only one operation: D, A, C, S or X.";
        } else {
            operation = op;
        }
    }
    Args args(operation, arguments[1], arguments[2]);
    for (const char letter : options) {
        if (!SetOption(args, letter)) {
            // The last problem found wins, so an unknown option replaces the message about two
            // operations.
            problem = std::string("Unknown option: ") + letter;
        }
    }
    if (!problem.empty()) {
        args.error = problem;
    }
    return args;
}

} // namespace fbcopy
