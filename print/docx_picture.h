#pragma once
// The pictures of the Word document being built: collected while its body is written, then
// packed as its media entries and relationships.
#include <mutex>
#include <string>
#include <vector>

#include "print/docx_doc.h"

struct DocPic {
  std::string ext;   // "png" or "jpg"
  std::string data;  // the picture file as decoded
};

// One list for the whole process; a picture's number is its position counting from 1. Both are
// used only by a holder of documentLock(), so that each document numbers its pictures from 1.
std::vector<DocPic>& pictureList();
std::mutex& documentLock();

// One run holding the run's picture as an inline drawing, appended to the picture list; nothing
// when `Img` is no png or jpeg data address with valid padded base64 of at least one byte.
std::string picXML(const DocRun& run);

// One relationship line per picture of the list, each ending in a line feed.
std::string picRels();
