#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

// Deterministic JSON corpora shaped like what the ad component reads.
class CorpusGenerator {
public:
    explicit CorpusGenerator(unsigned seed = 20090617);

    // A classic ad reply of about 1 KB: a dozen short strings and URLs. Half
    // of them escape slashes the way PHP's encoder does ("http:\/\/").
    std::string classicReply();
    // A rich-ad reply of 5-20 KB: a "markup" object with arrays of element
    // objects (frames, colours, text, animations with key times and values).
    std::string richReply();
    // One document of about the given size holding rich-ad replies.
    std::string largeDocument(size_t bytes);

private:
    std::string word();
    std::string sentence(int words);
    std::string url(bool escapedSlashes);
    std::string colour();
    std::string number(double low, double high, int decimals);
    std::string element(int depth);
    std::string animation();
    int uniform(int low, int high);

    std::mt19937 m_random;
};
