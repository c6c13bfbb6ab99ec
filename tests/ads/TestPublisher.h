/*
 * Implements the ad component's publisher delegate so that each answer returns a public field: a
 * test sets the fields before a request, and the component reads them back. Unset optional fields
 * come back as nullopt, and location starts as the not-implemented answer. The only state the
 * delegate methods change is locationQuestions, which lets a test tell whether, and how often, the
 * component asked for a location.
 */
#pragma once

#include "tavo/ads/TavoDelegate.h"

#include <QDate>
#include <QString>

#include <optional>

// A publisher whose every answer a test can set; unset answers count as not
// implemented.
struct TestPublisher : TavoDelegate {
    std::optional<QString> publisherIdAnswer = QStringLiteral("a3f07c19e52b846");
    std::optional<Color> backgroundColor, textColor;
    std::optional<bool> graySpinner, mayAskForLocationAnswer, testAd;
    LocationAnswer locationAnswer = LocationAnswer::notImplemented();
    // Raised on every call to location(), even while the answer is notImplemented, so it counts
    // the questions rather than the answers given.
    int locationQuestions = 0;
    std::optional<QString> testAction, postal, area, genderAnswer, keywordsAnswer, search, endpoint;
    std::optional<QDate> birthday;

    std::optional<QString> publisherId() override { return publisherIdAnswer; }
    std::optional<Color> adBackgroundColor() override { return backgroundColor; }
    std::optional<Color> primaryTextColor() override { return textColor; }
    std::optional<bool> useGraySpinner() override { return graySpinner; }
    std::optional<bool> mayAskForLocation() override { return mayAskForLocationAnswer; }
    LocationAnswer location() override
    {
        ++locationQuestions;
        return locationAnswer;
    }
    std::optional<bool> useTestAd() override { return testAd; }
    std::optional<QString> testAdAction() override { return testAction; }
    std::optional<QString> postalCode() override { return postal; }
    std::optional<QString> areaCode() override { return area; }
    std::optional<QDate> dateOfBirth() override { return birthday; }
    std::optional<QString> gender() override { return genderAnswer; }
    std::optional<QString> keywords() override { return keywordsAnswer; }
    std::optional<QString> searchString() override { return search; }
    std::optional<QString> adserverEndpoint() override { return endpoint; }
};
