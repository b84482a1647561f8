// Outside values in command lines the sysop wrote: whatever quoting the line puts around
// the place of a value, the shell prints the value as it is and never runs any of it.
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/shell_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// "@" marks where the value goes; the shell must print before + value + after.
struct Context {
    // Each template holds exactly one "@", and build() splits it there.
    const char *line;
    const char *before;
    const char *after;
    // The $'...' form is not understood by every sh, so its row runs only where the shell is bash.
    bool bash_only;
};

// The rows differ in which quoting is open at the place of the value, including substitutions
// nested in double quotes, where quoting starts afresh. In the row with ')', printf reuses its
// format for the second argument, so a bracket is printed before the value.
const Context contexts[] = {
    {"printf %s @", "", "", false},
    {"printf %s x@y", "x", "y", false},
    {"printf %s '@'", "", "", false},
    {"printf %s 'a'@'b'", "a", "b", false},
    {"printf %s 'a @ b'", "a ", " b", false},
    {"printf %s \"@\"", "", "", false},
    {"printf %s \"x @ y\"", "x ", " y", false},
    {"printf %s \"`printf %s @`\"", "", "", false},
    {"printf %s \"`printf %s \\\"@\\\"`\"", "", "", false},
    {"x=`printf %s '@'`; printf %s \"$x\"", "", "", false},
    {"printf %s \"`printf %s '@'`\"", "", "", false},
    {"printf %s \"$(printf %s @)\"", "", "", false},
    {"printf %s \"$(printf %s \"@\")\"", "", "", false},
    {"printf %s \"$(case x in (x) printf %s @;; esac)\"", "", "", false},
    {"printf %s \"$(printf %s ')' \"@\")\"", ")", "", false},
    {"x=$(printf %s \"$(printf %s '@')\"); printf %s \"$x\"", "", "", false},
    {"printf %s \"${NOT_SET_HERE:-@}\"", "", "", false},
    {"printf %s $'@'", "", "", true},
};

// Each value that tries to run something touches a file with its own number, so a leftover file
// names the value that got through. The others try a lone quote or backslash, expansion, a
// wildcard, spaces that must not be merged, and text that looks like an option.
const char *const hostile[] = {
    "a'$(touch P1)",
    "`touch P2`",
    "\"; touch P3; \"",
    "$(touch P4)",
    "x\\\" $(touch P5) \\\"",
    "' ; touch P6 ; '",
    "\\",
    "'",
    "\"",
    "${HOME}",
    "*",
    " two  words ",
    "-n",
    "it's \"quoted\"",
    "$'\\x27'; touch P7",
};

// The value is added while the line ends right where it belongs, because the quoting open at that
// point decides how it has to be written. For "printf %s x@y" the line is "printf %s x" at that
// moment, and "y" follows afterwards as plain template text.
ShellCommand build(const std::string &line_template, const std::string &value) {
    const std::size_t at = line_template.find('@');
    ShellCommand c(line_template.substr(0, at));
    shell_command_add_value(c, value);
    c.line += line_template.substr(at + 1);
    return c;
}

} // namespace

TEST(ShellCommand, values_are_printed_as_they_are_and_never_run) {
    test_support::TempDir dir("shellcmd");
    const std::string here = current_directory();
    // The values touch files by relative name and the output goes to "out", so working inside the
    // temporary folder keeps it all there.
    ASSERT_TRUE(change_directory(dir.path()));
    const auto old_comspec = env_get("COMSPEC");
    std::vector<std::string> shells{"/bin/sh"};
    // The commands are run with sh at least, and with bash too where it is installed, since the
    // two differ in what they accept and expand.
    if (find_on_path("bash"))
        shells.push_back(*find_on_path("bash"));
    for (const std::string &shell : shells) {
        env_set("COMSPEC", shell);
        for (const Context &context : contexts) {
            if (context.bash_only && shell.find("bash") == std::string::npos)
                continue;
            for (const char *value : hostile) {
                ShellCommand c = build(context.line, value);
                c.line += " > out";
                EXPECT_EQ(run_command(c), 0) << shell << ": " << c.line << " [" << value << "]";
                // A missing output file becomes "?" and so shows up as a mismatch in the message.
                EXPECT_EQ(read_whole_file("out").value_or("?"),
                          std::string(context.before) + value + context.after)
                    << shell << ": " << c.line << " [" << value << "]";
            }
        }
        // The numbers 1 to 7 match the files named in the table of values. Checking after all
        // contexts of one shell tells which shell ran something.
        for (int n = 1; n <= 7; ++n)
            EXPECT_FALSE(file_exists("P" + std::to_string(n))) << shell << " ran P" << n;
    }
    if (old_comspec)
        env_set("COMSPEC", *old_comspec);
    else
        env_unset("COMSPEC");
    // The working folder belongs to the whole process, so it is put back before the temporary
    // folder goes out of scope.
    ASSERT_TRUE(change_directory(here));
}

TEST(ShellCommand, arithmetic_takes_only_numbers) {
    test_support::TempDir dir("shellarith");
    struct Case {
        const char *value;
        const char *want;
    };
    const std::string pwned = dir.file("P8");
    // Bash evaluates an array subscript inside arithmetic, including a command substitution in it,
    // so quoting alone would not stop this value.
    const std::string subscript = "a[$(touch " + pwned + ")]";
    for (const Case c :
         {Case{"12", "13"}, Case{subscript.c_str(), "1"}, Case{"x", "1"}, Case{"1+1", "1"}}) {
        // The line ends inside open arithmetic when the value is added. 12 gives 1 + 12 = 13; the
        // other values must add nothing, so the result is 1. "1+1" also gives 1 and not 3, because
        // it is an expression and not a number.
        ShellCommand cmd("echo $((1 + ");
        shell_command_add_value(cmd, c.value);
        cmd.line += ")) > " + dir.file("out");
        EXPECT_EQ(run_command(cmd), 0) << cmd.line;
        EXPECT_EQ(read_whole_file(dir.file("out")).value_or(""), std::string(c.want) + "\n");
    }
    EXPECT_FALSE(file_exists(pwned));
}

TEST(ShellCommand, a_file_name_is_never_an_option) {
    test_support::TempDir dir("shellname");
    ShellCommand cmd("printf %s ");
    shell_command_add_file_name(cmd, "-n name");
    cmd.line += " > " + dir.file("out");
    EXPECT_EQ(run_command(cmd), 0);
    // The leading "./" keeps the name from being read as an option while it still means the same
    // file. The space shows that the name stays one word.
    EXPECT_EQ(read_whole_file(dir.file("out")).value_or(""), "./-n name");
}

TEST(ShellCommand, the_quoting_open_at_the_end_is_found) {
    struct Case {
        const char *line;
        ShellQuoting want;
    };
    // A quote character counts only where the shell would act on it. In the third row, the double
    // quote inside single quotes is plain text and the last one opens a string. In the fifth, the
    // backquote starts a fresh context in which the single quote opens. A quoted bracket does not
    // close a substitution, and the inner bracket of the arithmetic row closes only itself.
    for (const Case c : {
             Case{"a b", ShellQuoting::none},
             Case{"a 'b", ShellQuoting::single},
             Case{"a 'b\"' \"", ShellQuoting::double_quotes},
             Case{"a \"b\\\" '", ShellQuoting::double_quotes},
             Case{"a \"`b '", ShellQuoting::single},
             Case{"a \"$(b) ", ShellQuoting::double_quotes},
             Case{"a $(b (c) ", ShellQuoting::none},
             Case{"a $(b ')' ", ShellQuoting::none},
             Case{"a $'b\\' ", ShellQuoting::dollar_single},
             Case{"a $((1 + (2) ", ShellQuoting::arithmetic},
             Case{"a \\' ", ShellQuoting::none},
         })
        EXPECT_EQ(shell_quoting_at_end(c.line), c.want) << c.line;
}
