#pragma once
// A text for each of a run of places (an experiment's comment for each sample number) where most
// places hold none: only the texts that are there take memory, so that a run of millions of
// samples with a few comments holds those few. The count of places is kept apart from them, as a
// project file writes one text per place.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <map>

#include "platform/base/cstring.h"

class SparseTexts {
public:
    SparseTexts() = default;
    SparseTexts(std::initializer_list<CString> texts) {
        for (const CString& text : texts)
            push_back(text);
    }

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // The places run to `count`; the texts past it go. It takes no memory.
    void resize(size_t count) {
        m_count = count;
        m_texts.erase(m_texts.lower_bound(count), m_texts.end());
    }
    void clear() {
        m_count = 0;
        m_texts.clear();
    }
    void push_back(const CString& text) { Set(m_count, text); }
    // The text at `place`, the places running to it at least; an empty text is none.
    void Set(size_t place, const CString& text) {
        if (place >= m_count) m_count = place + 1;
        if (text.IsEmpty()) {
            m_texts.erase(place);
        } else {
            m_texts[place] = text;
        }
    }
    // Empty where there is no text, past the end too.
    const CString& operator[](size_t place) const {
        const auto at = m_texts.find(place);
        return at == m_texts.end() ? Empty() : at->second;
    }
    bool operator==(const SparseTexts& other) const = default;

    // Every place in order, empty ones too.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CString;
        using difference_type = std::ptrdiff_t;
        using pointer = const CString*;
        using reference = const CString&;

        const_iterator() = default;
        const_iterator(const SparseTexts* texts, size_t place) : m_texts(texts), m_place(place) {}
        reference operator*() const { return (*m_texts)[m_place]; }
        const_iterator& operator++() {
            ++m_place;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++m_place;
            return was;
        }
        bool operator==(const const_iterator& other) const { return m_place == other.m_place; }

    private:
        const SparseTexts* m_texts = nullptr;
        size_t m_place = 0;
    };
    using iterator = const_iterator;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_count}; }

private:
    static const CString& Empty() {
        static const CString empty;
        return empty;
    }

    size_t m_count = 0;
    std::map<size_t, CString> m_texts;
};
