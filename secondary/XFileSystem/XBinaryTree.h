// XBinaryTree: the name index of a store folder. An unbalanced binary search
// tree of names kept node by node in the file "xtdata" (root at offset 0);
// it maps a name to the first-cluster offset and the id of an inner file.
// Nodes are never removed, only marked deleted and revived on re-insertion.
#pragma once

#include "secondary/XFileSystem/StoreFile.h"

#include <cstdint>
#include <cstdio>
#include <string>

class StoreJournal;

// Failure codes of the name index (thrown as int).
enum XBinaryTreeError : int {
    XBT_CANNOT_OPEN = 3000, // "xtdata" can be neither opened nor created
    XBT_DAMAGED = 3009,     // a node or link lies outside the file, or the links run in a circle
    XBT_FULL = 3011         // a new node would lie past the 32-bit offsets of the format
                            // (a write that fails is XFS_WRITE_FAILED, 24)
};

class XBinaryTree {
public:
    struct ElementData {
        int32_t nameLength = 0;
        std::string name;
        int32_t left = 0;
        int32_t right = 0;
        int32_t value = -1;
        int32_t id = -1;
        int32_t active = 0;
    };

    // mayCreate: the folder may be a new store ("xtdata" is made when it does
    // not exist); otherwise a missing "xtdata" is made by the first write.
    explicit XBinaryTree(const char* folder, bool mayCreate = true);
    XBinaryTree(const XBinaryTree&) = delete;
    XBinaryTree& operator=(const XBinaryTree&) = delete;

    int32_t Insert(const char* name, int32_t value, int32_t id);
    int32_t Find(const char* name, bool wantId);
    bool RemoveByName(const char* name);
    bool RemoveAt(uint32_t nodeOffset);

    void AttachJournal(StoreJournal* journal) { file.AttachJournal(journal); }

private:
    int32_t FindInsertPosition(ElementData& node);
    bool ReadNode(int64_t offset, ElementData& node);
    int32_t WriteNode(const ElementData& node, int64_t offset, bool whole);
    // Walks from the root to the node of the name; -1 when there is none.
    int64_t Walk(const std::string& name, ElementData& found);
    int64_t FileLength();

    StoreFile file;
};
