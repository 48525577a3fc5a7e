#pragma once
// The source path split into its elements: the root directory's element first, then one for
// each deeper level.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int16_t MAXPATHELEMENTS = 20;

/// Element 0: the whole path, upper-cased. Elements 1 to 20: the path's elements in order, without
/// backslashes; the rest stay empty. Written once by PARSE; read by the walk.
typedef std::array<std::string, MAXPATHELEMENTS + 1> PATHLIST;
extern PATHLIST DRIVEPATH;

/// -1 after PARSE when the path was empty; otherwise as it was (0 at start).
extern int16_t DRIVEPATHNO;

/// Element NUMBER of LIST; an element past the list's end (a walk one level deeper than the
/// path's 20th element) is the empty text.
const std::string& PATHELEMENT(const PATHLIST& LIST, const int16_t& NUMBER);

/// Upper-cases PATH in place and splits it at its backslashes (or slashes) into LIST (elements 1 on; element
/// 0 the whole path). An empty path sets SIGNAL to -1. A path of more than 20 elements is
/// refused, not cut: one line on stderr, exit status 64.
void PARSE(std::string& PATH, PATHLIST& LIST, int16_t& SIGNAL);

/// Refuses (status 64, one line on stderr) a typed path that asks for several files by a
/// wildcard: a "*" anywhere, or a "?" anywhere but as the first character of an element, where
/// --deleted takes it for a deleted name's lost first character. No short name holds either, so
/// such a path could only end "not found". Reads nothing else.
void REFUSEWILDCARDS(const std::string& PATH);

/// Splits TEXT at every SEPARATOR into PARTS, in order: two separators in a row leave an empty
/// part between them, and a separator that is the last character starts no further part. An
/// empty TEXT gives no parts.
void SPLITAT(const std::string& TEXT, const char& SEPARATOR, std::vector<std::string>& PARTS);

/// The same split at both separators, "\\" and "/": a path's elements.
void SPLITPATH(const std::string& TEXT, std::vector<std::string>& PARTS);

/// Notes the path as typed, in UTF-8 (TYPEDUTF8, drive prefix and all), for the long names: its
/// last elements, as many as the last PARSE gave, are the long forms of those elements.
void NOTETYPEDPATH(const std::string& TYPEDUTF8);

/// The long form of ELEMENT, an element of the last path parsed: the element as typed, in UTF-8,
/// through CAPITALSOF; empty when no long name can be spelled so (an empty element, a "?" that
/// --deleted reads, a character no long name holds, more than 255 characters).
const std::string& LONGFORMOF(const std::string& ELEMENT);
