#!/usr/bin/env bash
# Lists, for every language text number, the places in the code that use it, with its English
# and German wording, so a wording can be read against all of its uses.
#   bash scripts/textuses.sh            every used number
#   bash scripts/textuses.sh 392 616    only these numbers
# A use is a call whose parameter is a text number (LangText, FormatLangText and every helper
# declared with an "int text..." or "int ...Text" parameter), a row of a table whose struct
# holds such a field, or a named text number ("constexpr int kSomeText = N", "kSomeTexts[]"), and
# every use of a text's name from a text header ("Text::kSomeName", every number of a "TextRange"):
# common/textnumbers.h for the texts of more than one room, a room's own header beside its readers
# for the rest. A table row that
# starts a counted run (firstText) lists the run's first number only.
set -euo pipefail
cd "$(dirname "$0")/.."

folders=(common telegramtexts database buscommunication kivelements ui)
sources=$(find "${folders[@]}" main.cpp -name '*.cpp' -o -name '*.h' | sort)
# shellcheck disable=SC2086
headers=$(grep -l '^namespace Text {' $sources | paste -sd, -)

# shellcheck disable=SC2086
perl -e '
use strict;
use warnings;
my %wanted = map { $_ => 1 } split /,/, shift @ARGV;
my $textFile = shift @ARGV;
my @headers = split /,/, shift @ARGV;
my @files = @ARGV;
my $textParam = qr/\bint\s+(?:text\w*|\w*Text(?:No)?)\b/;

# Helpers that take a text number: their name and the position of that parameter.
my %helpers = (LangText => [0], FormatLangText => [0], UiText => [0]);
my %rowFields;    # struct => positions of its text fields
for my $file (@files) {
    open my $in, "<", $file or die "$file: $!";
    local $/;
    my $code = <$in>;
    while ($code =~ /\b([A-Z]\w*)\s*\(([^()]*?)\)\s*(?:const\s*)?[;{]/g) {
        my ($name, $params) = ($1, $2);
        my @parts = split /,/, $params;
        for my $i (0 .. $#parts) {
            push @{$helpers{$name}}, $i if $parts[$i] =~ /^\s*(?:const\s+)?$textParam\s*(?:=.*)?$/;
        }
    }
    while ($code =~ /\bstruct\s+(\w+)\s*\{([^{}]*)\}/g) {
        my $struct = $1;
        my @fields = grep { /\S/ && !/^\s*(?:static|constexpr)/ } split /;/, $2 =~ s{//[^\n]*}{}gr;
        for my $i (0 .. $#fields) {
            push @{$rowFields{$struct}}, $i if $fields[$i] =~ /^\s*$textParam\s*(?:=.*)?$/s;
        }
    }
}

sub Arguments {    # the top-level comma-separated arguments that follow an opening bracket
    my ($text) = @_;
    my ($depth, $current, @args) = (0, "");
    for my $c (split //, $text) {
        if ($c =~ /[({\[]/) { $depth++; }
        elsif ($c =~ /[)}\]]/) { last if $depth == 0; $depth--; }
        elsif ($c eq "," && $depth == 0) { push @args, $current; $current = ""; next; }
        $current .= $c;
    }
    push @args, $current;
    return @args;
}

# The names of the texts, one each, over every text header.
my %numberOf;
my %rangeOf;    # a TextRange: every number of the run
for my $header (@headers) {
    open my $names, "<", $header or die "$header: $!";
    while (my $line = <$names>) {
        $numberOf{$1} = $2 if $line =~ /\binline\s+constexpr\s+int\s+(k\w+)\s*=\s*(\d+)\s*;/;
        $rangeOf{$1} = [$2 .. $2 + $3 - 1] if $line =~ /\binline\s+constexpr\s+TextRange\s+(k\w+)\s*\{\s*(\d+)\s*,\s*(\d+)\s*\}/;
    }
    close $names;
}

my %uses;
my $helperNames = join "|", sort keys %helpers;
my $structNames = join "|", sort keys %rowFields;
for my $file (@files) {
    open my $in, "<", $file or die "$file: $!";
    my ($lineNo, $table) = (0, "");
    while (my $line = <$in>) {
        ++$lineNo;
        next if $line =~ /^\s*\/\//;
        chomp $line;
        my $shown = $line =~ s/^\s+//r;
        while ($line =~ /\bText::(k\w+)/g) {
            push @{$uses{$numberOf{$1}}}, "$file:$lineNo  $shown" if defined $numberOf{$1};
            push @{$uses{$_}}, "$file:$lineNo  $shown" for @{$rangeOf{$1} // []};
        }
        while ($line =~ /\b($helperNames)\s*\(/g) {
            my @args = Arguments(substr $line, pos $line);
            for my $i (@{$helpers{$1}}) {
                push @{$uses{$args[$i] =~ s/\s//gr}}, "$file:$lineNo  $shown"
                    if defined $args[$i] && $args[$i] =~ /^\s*\d+\s*$/;
            }
        }
        # Named text numbers: "constexpr int kSomeText = 267;" and lists "kSomeTexts[] = {281, 279};".
        if ($line =~ /\bconstexpr\s+int\s+k\w*Text\s*=\s*(\d+)\s*;/) {
            push @{$uses{$1}}, "$file:$lineNo  $shown";
        }
        if ($line =~ /\bk\w*Texts\s*\[\w*\]\s*=\s*\{([\d,\s]+)\}/) {
            push @{$uses{$_}}, "$file:$lineNo  $shown" for $1 =~ /(\d+)/g;
        }
        # A table of a struct with text fields runs from its declaration to the closing "};".
        $table = $1 if $line =~ /\b($structNames)(?:\s*,\s*\w+\s*>)?\s+(?:const\s+)?\w+\s*(?:\[\w*\])?\s*(?:=\s*)?\{/;
        next unless $table;
        my $rows = $line =~ s/^.*?\b$table\b[^{]*//r;
        while ($rows =~ /\{(?=[^{]*\})/g) {
            my @args = Arguments(substr $rows, pos $rows);
            for my $i (@{$rowFields{$table}}) {
                push @{$uses{$args[$i] =~ s/\s//gr}}, "$file:$lineNo  $shown"
                    if defined $args[$i] && $args[$i] =~ /^\s*\d+\s*$/;
            }
        }
        $table = "" if $line =~ /\}\s*;/;
    }
}

my %wording;
open my $texts, "<", $textFile or die "$textFile: $!";
local $/;
my $all = <$texts>;
while ($all =~ /,(?:GER "([^"\n]*)"\n ENG "([^"\n]*)"|ALL "([^"\n]*)") \/\* (\d+) \*\//g) {
    $wording{$4} = defined $3 ? "ALL \"$3\"" : "ENG \"$2\"  GER \"$1\"";
}
for my $n (sort { $a <=> $b } keys %uses) {
    next if %wanted && !$wanted{$n};
    print "$n  ", $wording{$n} // "(no such text)", "\n";
    my %seen;
    print "    $_\n" for grep { !$seen{$_}++ } @{$uses{$n}};
}
' "$(IFS=,; echo "$*")" resources/TextFiles/Texts.txt "$headers" $sources
