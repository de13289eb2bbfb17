// ZUN_dataset: learning data held in memory, one column per variable and one
// cell per record. Discrete variables hold 32-bit ints (state indices when the
// variable has state names), continuous ones 32-bit floats. Each variable has
// a missing marker of each kind; only the one of its kind is used.
//
// An optional record index presents a subset (or a reordering, repeats
// allowed) of the stored records without copying them: while it is set,
// record i of every cell access and whole-column query is stored record
// index[i]. GetNumberOfRecords always gives the stored count.
//
// Status codes: 0 success, ZUN_OUT_OF_RANGE index out of range, an empty or repeated state name, a
// name or id holding a line break, or a state name not UTF-8, ZUN_INVALID_VALUE wrong kind for state
// names or a cell copy, ZUN_DUPLICATED_IDENTIFIER duplicate variable id, ZUN_ILLEGAL_IDENTIFIER a variable id that is not
// UTF-8, ZUN_WRONG_CELL_KIND a cell read of the wrong kind. Nothing is logged; the caller reports.
#pragma once

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class ZUN_logger;
class ZUN_network;
struct ZUN_dataMatch;
struct ZUN_datasetReadOptions;
struct ZUN_datasetWriteOptions;

struct ZUN_datasetVariable {
    bool discrete = true;
    // Any text, the empty one included; non-empty ids are unique in a data set.
    std::string id;
    int missingInt = -1;
    float missingFloat = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::string> stateNames;
};

class ZUN_dataset {
public:
    ZUN_dataset();
    ZUN_dataset(const ZUN_dataset& other);
    // Copies of the chosen variables of other, in the given order, with every
    // stored cell and other's record index. The indices must be valid.
    ZUN_dataset(const ZUN_dataset& other, const std::vector<int>& variables);
    ZUN_dataset& operator=(const ZUN_dataset& other);
    ~ZUN_dataset();

    // ---- Structure ----
    void Clear();
    // ZUN_OUT_OF_RANGE (nothing changed) for an index outside other's variables; else clears
    // and appends copies of the chosen variable records with empty columns.
    int CopyVariables(const ZUN_dataset& other, const std::vector<int>& variables);
    int GetNumberOfVariables() const { return static_cast<int>(variables_.size()); }
    // Stored records: the length of the first column, 0 without variables.
    int GetNumberOfRecords() const;
    // Records seen through the record index (its length), else the stored count.
    int GetNumberOfVisibleRecords() const {
        return index_ ? static_cast<int>(index_->size()) : GetNumberOfRecords();
    }
    // First variable whose id equals the text byte for byte; -1 for the empty
    // text or no match.
    int FindVariable(const std::string& id) const;
    // ZUN_ILLEGAL_IDENTIFIER for an id that is not UTF-8 (or holds U+FFFE or U+FFFF), which no file
    // format and no Java string could carry; ZUN_OUT_OF_RANGE for an id holding a line break ('\n' or
    // '\r'), which a data file's line of column names cannot carry; ZUN_DUPLICATED_IDENTIFIER for a
    // non-empty id already held; else appends the variable and a column of stored-record-count cells
    // holding the marker of its kind.
    int AddVariable(const std::string& id, bool discrete, int missingInt, float missingFloat);
    // AddVariable without its checks, for a caller that has made sure the id
    // is UTF-8 and no other variable has it (the file reader keeps a hash
    // index of the header's names, so a wide header is read in linear time).
    void AppendVariable(const std::string& id, bool discrete, int missingInt, float missingFloat);
    int AddIntVariable(const std::string& id, int missingInt);
    int AddFloatVariable(const std::string& id, float missingFloat);
    // ZUN_OUT_OF_RANGE bad index; 0 unchanged id; ZUN_ILLEGAL_IDENTIFIER an id not UTF-8 and
    // ZUN_OUT_OF_RANGE one holding a line break, as AddVariable; ZUN_DUPLICATED_IDENTIFIER an id held
    // by another variable.
    int SetVariableId(int variable, const std::string& id);
    int RemoveVariable(int variable);
    // ZUN_OUT_OF_RANGE bad index, ZUN_INVALID_VALUE continuous variable; ZUN_OUT_OF_RANGE for an empty or
    // repeated name, one holding a line break, which a data file's record line cannot carry, or one that is
    // not UTF-8 (or holds U+FFFE or U+FFFF), which no file or Java string carries, as AddVariable refuses
    // such an id; the message in errorText when given ("State name can't be empty (index 2)", "Duplicated
    // state name: a (indices 0 and 1)", "State name can't hold a line break: 'a\nb' (index 1)", "State
    // name can't hold a byte that is not UTF-8, nor U+FFFE or U+FFFF: 'a\xff' (index 0)"). A refusal keeps
    // the old names; cells are not touched.
    int SetStateNames(int variable, const std::vector<std::string>& names, std::string* errorText = nullptr);
    // The engine's own naming of a column's states after a node's outcome ids, the names of saved cases or
    // a data file's texts, taken as they are (an outcome id may be empty): SetStateNames without its check
    // of the names.
    // ZUN_OUT_OF_RANGE bad index, ZUN_INVALID_VALUE continuous variable; cells are not touched.
    int AssignStateNames(int variable, std::vector<std::string> names);

    // ---- Records (each of these first deletes the record index) ----
    void AddEmptyRecord();
    void SetNumberOfRecords(int n);
    // ZUN_OUT_OF_RANGE for a negative record, no variables, or a record not below the stored count.
    int RemoveRecord(int storedRecord);
    int SetRecordIndex(const std::vector<int>& index);
    void ClearRecordIndex() { index_.reset(); }
    bool HasRecordIndex() const { return index_ != nullptr; }
    // Null while there is none.
    const std::vector<int>* GetRecordIndex() const { return index_.get(); }
    // The stored record behind visible record r (no checks).
    int StoredRecord(int r) const { return index_ ? (*index_)[static_cast<size_t>(r)] : r; }

    // ---- Checked cell access (visible records) ----
    // ZUN_WRONG_CELL_KIND for a continuous variable. No range checks, as the binding checks first.
    int GetInt(int variable, int record, int& out) const;
    // ZUN_WRONG_CELL_KIND for a discrete variable.
    int GetFloat(int variable, int record, float& out) const;
    // The continuous missing rule against the marker (see IsMissingFloatValue).
    bool IsMissingFloat(int variable, int record, float marker) const {
        return IsMissingFloatValue(GetFloatValue(variable, record), marker);
    }
    // A finite marker: the value equals it. A NaN or infinite marker: the
    // value is NaN or infinite.
    static bool IsMissingFloatValue(float value, float marker);
    // Copies one cell of source into this data set; ZUN_OUT_OF_RANGE bad indices, ZUN_INVALID_VALUE from a
    // discrete into a continuous variable or from a present continuous cell
    // into a discrete variable; a missing source cell gives the destination's
    // marker.
    int CopyCell(const ZUN_dataset& source, int sourceVariable, int sourceRecord, int variable, int record);
    // Smallest and largest non-missing visible value: ZUN_OUT_OF_RANGE bad index, ZUN_WRONG_CELL_KIND wrong
    // kind, ZUN_NO_ITEM when the variable has no non-missing visible cell.
    int GetValueRange(int variable, int& low, int& high) const;
    int GetValueRange(int variable, float& low, float& high) const;

    // ---- Unchecked access (the caller checks indices and kinds) ----
    const ZUN_datasetVariable& GetVariable(int variable) const { return variables_[static_cast<size_t>(variable)]; }
    bool IsDiscrete(int variable) const { return GetVariable(variable).discrete; }
    const std::string& GetVariableId(int variable) const { return GetVariable(variable).id; }
    const std::vector<std::string>& GetStateNames(int variable) const { return GetVariable(variable).stateNames; }
    int GetMissingInt(int variable) const { return GetVariable(variable).missingInt; }
    float GetMissingFloat(int variable) const { return GetVariable(variable).missingFloat; }
    int GetIntValue(int variable, int record) const { return IntColumn(variable)[Stored(record)]; }
    void SetIntValue(int variable, int record, int value) { IntColumn(variable)[Stored(record)] = value; }
    float GetFloatValue(int variable, int record) const { return FloatColumn(variable)[Stored(record)]; }
    void SetFloatValue(int variable, int record, float value) { FloatColumn(variable)[Stored(record)] = value; }
    bool IsMissing(int variable, int record) const;
    void SetMissing(int variable, int record);
    // The stored cells of a column of the right kind, by stored record.
    const std::vector<int>& IntColumn(int variable) const { return columns_[static_cast<size_t>(variable)].ints; }
    std::vector<int>& IntColumn(int variable) { return columns_[static_cast<size_t>(variable)].ints; }
    const std::vector<float>& FloatColumn(int variable) const {
        return columns_[static_cast<size_t>(variable)].floats;
    }
    std::vector<float>& FloatColumn(int variable) { return columns_[static_cast<size_t>(variable)].floats; }

    // ---- Changes of kind used by the file reader and discretisation ----
    // The variable becomes continuous with the marker; its column becomes the
    // given float cells (one per stored record).
    void ReplaceWithFloatColumn(int variable, float missingFloat, std::vector<float> cells);
    // The variable becomes discrete with the marker; its column becomes the
    // given int cells (one per stored record).
    void ReplaceWithIntColumn(int variable, int missingInt, std::vector<int> cells);
    // The variable record and its cells become the given ones (those of
    // the record's kind are used): the file reader's undo of a change of kind.
    void RestoreColumn(int variable, ZUN_datasetVariable record, std::vector<int> ints, std::vector<float> floats);

    // ---- Data sets and networks (datasetMatching.cpp, datasetNodes.cpp) ----
    // Pairs columns with nodes by id, plate-node columns "<id>_<slice>" with
    // their slices, and recodes matched text columns to outcome indices. A
    // slice takes the first column that names it (B_1 before a later B_01,
    // which stays unmatched and unchanged), so that the matching passes
    // CheckDataMatching. 0;
    // ZUN_OUT_OF_RANGE "No matches found"; ZUN_WRONG_NODE_TYPE or ZUN_INVALID_VALUE (messages in errorText). Entries made
    // before a failure stay in matches.
    int MatchNetwork(const ZUN_network& network, std::vector<ZUN_dataMatch>& matches, std::string& errorText);
    // Recodes the column's cells to the positions of its state names among
    // the node's outcome ids and takes the outcome ids as state names. 0
    // (also without state names); ZUN_WRONG_NODE_TYPE for a node without outcomes; ZUN_INVALID_VALUE for a
    // state name that is no outcome (nothing changed). A cell that names no
    // state becomes missing.
    int MatchStates(int variable, const ZUN_network& network, int node, std::string& errorText);
    // Any visible cell missing by the variable's own marker.
    bool HasMissingValues(int variable) const;
    // All non-missing visible cells hold one value (true without any).
    bool IsConstant(int variable) const;
    // Replaces the network's nodes by one CPT node per variable, in variable
    // order, with the variable's id made a valid identifier (the original id
    // as the node's name) and its values as outcomes; the cells are recoded
    // to outcome indices. A state text that does not start with a letter gets
    // an 'x' in front ("0" -> "x0", "-1" -> "x_1"), a repeated id the first
    // free suffix _2, _3, ...; the variable's state names become these ids.
    // An id that still cannot be a node id (taken by an earlier node) becomes
    // one the network makes up, and the variable takes it.
    void CreateNetworkNodes(ZUN_network& network);
    // The number of outcomes CreateNetworkNodes gives the node of a discrete
    // variable: its state names, or else its distinct non-missing values.
    int CountNodeOutcomes(int variable) const;
    // A "case_name" column and one column per node with evidence in any saved
    // case, one record per case. 0; ZUN_NO_ITEM without saved cases (nothing changed).
    int FromNetworkCases(const ZUN_network& network);

    // ---- Discretisation (datasetDiscretize.cpp) ----
    // Turns the variable (continuous or integer) into a discrete one holding
    // the interval index of each non-missing visible cell (methods of
    // ZUN_sampleDiscretizer), the edges appended to edges; with a non-empty
    // prefix the intervals get names made of it and their edges. 0 or the
    // discretiser's status (ZUN_NO_ITEM, ZUN_WRONG_NUM_STATES, ZUN_OUT_OF_RANGE, ZUN_ILLEGAL_IDENTIFIER), the data set then unchanged;
    // ZUN_OUT_OF_RANGE for a bad variable index; ZUN_OUT_OF_RANGE, the data set unchanged and
    // SetStateNames' message in errorText when given, for names SetStateNames refuses (a prefix holding a
    // line break: "State name can't hold a line break: 'p\n1_below_5' (index 0)").
    int Discretize(int variable, int method, int intervals, const std::string& prefix, std::vector<double>& edges,
                   std::string* errorText = nullptr);
    int Discretize(int variable, int method, int intervals, const std::string& prefix);

    // ---- Data text files (datasetReader.cpp, datasetWriter.cpp) ----
    // 0, or ZUN_FILE_IO_FAILED with the message in errorText when given; null options are the defaults.
    // A path that cannot be opened, a folder included, gives "Can't open data file: <path>" and leaves the
    // data set as it was.
    // A column or state name that is not UTF-8 is read with each offending byte as '_', and noted on
    // notes when given (ZUN_ILLEGAL_IDENTIFIER, "Line 3: 'a\xff' : State not UTF-8, read as 'a_'",
    // "Line 1: 'b\xff' : Column name not UTF-8, read as 'b_'").
    int ReadFile(const std::string& path, const ZUN_datasetReadOptions* options, std::string* errorText,
                 ZUN_logger* notes = nullptr);
    // Writes into a new file that replaces the one at path once it is whole.
    // 0; ZUN_FILE_IO_FAILED (FILE I/O FAILED) with "Can't open data file: <path>" when it
    // cannot be made, or with "Can't write data file: <path>" when a write,
    // the flush or the close fails; ZUN_OUT_OF_RANGE with Write's refusal. The old file
    // then stays as it was.
    int WriteFile(const std::string& path, const ZUN_datasetWriteOptions* options, std::string* errorText) const;
    // Writes the visible records into the open file so that ReadFile gives back
    // every id and every state name a cell holds: a name is put between double
    // quotes (each one doubled) when it starts with a space, holds a double
    // quote, the separator or the character the reader will split at, or, in a
    // cell, equals the missing token without regard to case. ZUN_OUT_OF_RANGE (OUT OF RANGE),
    // nothing written and the reason in errorText, for what no file carries: an
    // empty id while ids are written ("Column 2 has an empty id, ..."), an empty
    // state name, one holding a line break or one not UTF-8 that a cell holds
    // ("Column 2 ('x'): state 0 has an empty name, ..."), a state name that the
    // reader would take for a number outside the float range ("1e40", refused
    // where it comes before any other text of its column), or a first line from which the reader
    // would take another separator (a name in it holding a tab while ',' is the
    // separator, or a separator other than tab, ',', ';' and ' ' with several
    // columns) or none in a line longer than 128 characters. 0, or
    // ZUN_FILE_IO_FAILED (FILE I/O FAILED) at the first write that fails, after which nothing is written.
    int Write(std::FILE* file, const ZUN_datasetWriteOptions& options, std::string* errorText = nullptr) const;

private:
    // One column: the vector of the variable's kind is used, the other stays empty.
    struct Column {
        std::vector<int> ints;
        std::vector<float> floats;
    };

    // Each stored record seen through the visible records, once, in order of first sight.
    std::vector<int> DistinctStoredRecords() const;
    size_t Stored(int record) const { return static_cast<size_t>(StoredRecord(record)); }
    bool IsValidVariable(int variable) const { return variable >= 0 && variable < GetNumberOfVariables(); }
    // A column of n cells holding the variable's marker of its kind.
    static Column MissingColumn(const ZUN_datasetVariable& variable, size_t n);
    // SetStateNames' message for names it refuses, or "" for names it takes.
    static std::string StateNamesRefusal(const std::vector<std::string>& names);

    std::vector<ZUN_datasetVariable> variables_;
    std::vector<Column> columns_;
    std::unique_ptr<std::vector<int>> index_;
};
