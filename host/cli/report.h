// Report: what one pt-host run tells a person: plain lines as the run goes, or, with
// --json, one JSON document printed when the run ends, holding the same facts.
#pragma once

#include <cstdio>
#include <string>

#include "json.h"

class Trace;

class Report {
 public:
  Report(bool json, std::FILE* out);

  bool IsJson() const { return FJson; }
  // A fact of the run: "key: value" in plain text (an object's members as "name value"
  // pairs), a member of the document in JSON.
  void Set(const std::string& key, Json value);
  // One entry of the named list (steps, services, differences): its line in plain text
  // (the entry's members when line is empty), an element of the document's array in JSON.
  void Append(const std::string& list, Json entry, const std::string& line = {});
  // The trace of every message: numbered lines, or an array of decoded entries.
  void AddTrace(const Trace& trace);
  // Prints the JSON document; plain text has printed everything already.
  void Finish();

 private:
  Json& ListOf(const std::string& list);

  bool FJson;
  std::FILE* FOut;
  Json FDocument = Json::Object();
};

// The members of an object as "name value, name value".
std::string PlainMembers(const Json& object);
