// XBinaryTree: the name index in "xtdata", read node by node on every call,
// straight from the descriptor. Node lengths and child links read from the
// file are checked against the file's length, and a walk longer than the
// file has nodes is a circle: both are reported as a damaged index (3009)
// instead of being followed. A missing "xtdata" reads as an empty tree.
#include "secondary/XFileSystem/XBinaryTree.h"

#include "secondary/XFileSystem/LittleEndian.h"
#include "secondary/XFileSystem/XFileSystem.h"

#include <cstring>
#include <limits>
#include <unistd.h>
#include <vector>

namespace {

const int64_t kNodeFixed = 24; // length field + five link/value fields
const int64_t kMaxOffset = std::numeric_limits<int32_t>::max();

} // namespace

XBinaryTree::XBinaryTree(const char* folder, bool mayCreate)
{
    file.SetPath(std::string(folder ? folder : "") + "/xtdata");
    const bool exists = access(file.Path().c_str(), F_OK) == 0;
    if (!file.Open(mayCreate && !exists) && (mayCreate || exists))
        throw static_cast<int>(XBT_CANNOT_OPEN);
}

int64_t XBinaryTree::FileLength()
{
    file.Refresh();
    return file.Length();
}

// Reads the node at an offset. False when not even its length field can be
// read there (an empty file, or a link to the end of the file left by an
// append that never happened); a node that does not fit is damage.
bool XBinaryTree::ReadNode(int64_t offset, ElementData& node)
{
    const int64_t length = FileLength();
    if (offset < 0 || offset + 4 > length)
        return false;
    unsigned char b[20];
    if (!file.ReadAt(offset, b, 4))
        return false;
    const int32_t n = le::GetS32(b);
    if (n < 0 || offset + kNodeFixed + n > length)
        throw static_cast<int>(XBT_DAMAGED);
    node.nameLength = n;
    node.name.assign(static_cast<size_t>(n), '\0');
    if (n > 0 && !file.ReadAt(offset + 4, &node.name[0], static_cast<size_t>(n)))
        throw static_cast<int>(XBT_DAMAGED);
    if (!file.ReadAt(offset + 4 + n, b, 20))
        throw static_cast<int>(XBT_DAMAGED);
    node.left = le::GetS32(b);
    node.right = le::GetS32(b + 4);
    node.value = le::GetS32(b + 8);
    node.id = le::GetS32(b + 12);
    node.active = le::GetS32(b + 16);
    return true;
}

int32_t XBinaryTree::WriteNode(const ElementData& node, int64_t offset, bool whole)
{
    std::vector<unsigned char> b;
    if (whole) {
        b.resize(4);
        le::PutS32(b.data(), node.nameLength);
        b.insert(b.end(), node.name.begin(), node.name.end());
    } else {
        offset += 4 + node.nameLength;
    }
    const size_t at = b.size();
    b.resize(at + 20);
    le::PutS32(&b[at], node.left);
    le::PutS32(&b[at + 4], node.right);
    le::PutS32(&b[at + 8], node.value);
    le::PutS32(&b[at + 12], node.id);
    le::PutS32(&b[at + 16], node.active);
    if (!file.WriteAt(offset, b.data(), b.size()))
        throw static_cast<int>(XFS_WRITE_FAILED);
    return static_cast<int32_t>(whole ? offset : offset - 4 - node.nameLength);
}

// The walk shared by Find and RemoveByName: the offset of the node that
// holds the name (found filled in), or -1 when a missing child ends the walk
// or the file is empty. Nothing is changed.
int64_t XBinaryTree::Walk(const std::string& name, ElementData& found)
{
    const int64_t length = FileLength();
    const int64_t maxSteps = length / kNodeFixed + 1;
    int64_t p = 0;
    if (!ReadNode(p, found))
        return -1;
    for (int64_t steps = 0;; ++steps) {
        if (steps > maxSteps)
            throw static_cast<int>(XBT_DAMAGED);
        const int c = std::strcmp(name.c_str(), found.name.c_str());
        if (c == 0)
            return p;
        const int32_t link = c < 0 ? found.left : found.right;
        if (link == 0)
            return -1;
        if (!ReadNode(link, found)) {
            if (link == length) // a node whose append never happened
                return -1;
            throw static_cast<int>(XBT_DAMAGED);
        }
        p = link;
    }
}

int32_t XBinaryTree::FindInsertPosition(ElementData& node)
{
    const int64_t length = FileLength();
    const int64_t maxSteps = length / kNodeFixed + 1;
    int64_t p = 0;
    ElementData at;
    if (!ReadNode(p, at))
        return -1;
    for (int64_t steps = 0;; ++steps) {
        if (steps > maxSteps)
            throw static_cast<int>(XBT_DAMAGED);
        const int c = std::strcmp(node.name.c_str(), at.name.c_str());
        if (c == 0) {
            node.left = at.left;
            node.right = at.right;
            return static_cast<int32_t>(p);
        }
        int32_t& link = c < 0 ? at.left : at.right;
        ElementData next;
        if (link != 0 && ReadNode(link, next)) {
            p = link;
            at = next;
            continue;
        }
        if (link != 0 && link != length)
            throw static_cast<int>(XBT_DAMAGED);
        // Link the parent to the end of the file, where Insert appends the node.
        if (length + kNodeFixed + node.nameLength > kMaxOffset)
            throw static_cast<int>(XBT_FULL);
        link = static_cast<int32_t>(length);
        WriteNode(at, p, false);
        return -1;
    }
}

int32_t XBinaryTree::Insert(const char* name, int32_t value, int32_t id)
{
    ElementData node;
    node.name = name ? name : "";
    if (node.name.size() > static_cast<size_t>(kMaxOffset - kNodeFixed))
        throw static_cast<int>(XBT_FULL);
    node.nameLength = static_cast<int32_t>(node.name.size());
    node.left = 0;
    node.right = 0;
    node.value = value;
    node.id = id;
    node.active = 1;
    const int32_t p = FindInsertPosition(node);
    if (p == -1) {
        const int64_t end = FileLength();
        if (end + kNodeFixed + node.nameLength > kMaxOffset)
            throw static_cast<int>(XBT_FULL);
        return WriteNode(node, end, true);
    }
    return WriteNode(node, p, false);
}

int32_t XBinaryTree::Find(const char* name, bool wantId)
{
    ElementData node;
    if (Walk(name ? name : "", node) < 0)
        return -1;
    if (node.active == 0)
        return -1;
    return wantId ? node.id : node.value;
}

bool XBinaryTree::RemoveByName(const char* name)
{
    ElementData node;
    const int64_t p = Walk(name ? name : "", node);
    if (p < 0)
        return false;
    node.value = -1;
    node.id = -1;
    node.active = 0;
    WriteNode(node, p, false);
    return true;
}

bool XBinaryTree::RemoveAt(uint32_t nodeOffset)
{
    ElementData node;
    if (static_cast<int64_t>(nodeOffset) >= FileLength())
        return false;
    if (!ReadNode(nodeOffset, node))
        throw static_cast<int>(XBT_DAMAGED);
    node.value = -1;
    node.id = -1;
    node.active = 0;
    WriteNode(node, nodeOffset, false);
    return true;
}
