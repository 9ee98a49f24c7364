<?xml version="1.0" encoding="UTF-8"?>
<!--
  Compiles an ISO Schematron schema (XSLT 2 query binding) into an XSLT 2
  stylesheet that writes an SVRL report: a failed assert as
  svrl:failed-assert and a true report as svrl:successful-report, each with
  the rule's id, flag and message. Every rule is checked on every node its
  context matches, each in a mode of its own: the authority applies rules
  that share a context with an earlier one (BR-209 after BR-043), which the
  ISO skeleton's one-rule-per-node reading would pass over. Global lets (schema and pattern level)
  become global variables, rule lets local ones. Phases are not used: every
  pattern is checked.
-->
<xsl:stylesheet version="2.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:axsl="http://www.w3.org/1999/XSL/TransformAlias"
    xmlns:sch="http://purl.oclc.org/dsdl/schematron"
    xmlns:svrl="http://purl.oclc.org/dsdl/svrl"
    exclude-result-prefixes="sch">
  <xsl:namespace-alias stylesheet-prefix="axsl" result-prefix="xsl"/>
  <xsl:output method="xml" indent="yes"/>

  <xsl:template match="/sch:schema">
    <axsl:stylesheet version="2.0">
      <xsl:for-each select="sch:ns">
        <xsl:namespace name="{@prefix}" select="string(@uri)"/>
      </xsl:for-each>
      <xsl:for-each select="sch:let | sch:pattern/sch:let">
        <axsl:variable name="{@name}" select="{@value}"/>
      </xsl:for-each>
      <axsl:template match="/">
        <svrl:schematron-output>
          <xsl:for-each select="sch:pattern/sch:rule">
            <axsl:apply-templates select="/" mode="R{count(preceding::sch:rule) + 1}"/>
          </xsl:for-each>
        </svrl:schematron-output>
      </axsl:template>
      <xsl:for-each select="sch:pattern/sch:rule">
        <xsl:variable name="mode" select="concat('R', count(preceding::sch:rule) + 1)"/>
        <axsl:template match="{@context}" priority="1" mode="{$mode}">
          <svrl:fired-rule/>
          <xsl:for-each select="sch:let">
            <axsl:variable name="{@name}" select="{@value}"/>
          </xsl:for-each>
          <xsl:apply-templates select="sch:assert | sch:report"/>
          <axsl:apply-templates select="@*|*" mode="{$mode}"/>
        </axsl:template>
        <axsl:template match="text()" priority="-1" mode="{$mode}"/>
        <axsl:template match="@*|node()" priority="-2" mode="{$mode}">
          <axsl:apply-templates select="@*|*" mode="{$mode}"/>
        </axsl:template>
      </xsl:for-each>
    </axsl:stylesheet>
  </xsl:template>

  <xsl:template match="sch:assert">
    <axsl:choose>
      <axsl:when test="{@test}"/>
      <axsl:otherwise>
        <svrl:failed-assert id="{@id}" flag="{@flag}">
          <axsl:attribute name="location" select="path()"/>
          <svrl:text><xsl:apply-templates select="node()" mode="text"/></svrl:text>
        </svrl:failed-assert>
      </axsl:otherwise>
    </axsl:choose>
  </xsl:template>

  <xsl:template match="sch:report">
    <axsl:if test="{@test}">
      <svrl:successful-report id="{@id}" flag="{@flag}">
        <axsl:attribute name="location" select="path()"/>
        <svrl:text><xsl:apply-templates select="node()" mode="text"/></svrl:text>
      </svrl:successful-report>
    </axsl:if>
  </xsl:template>

  <xsl:template match="sch:value-of" mode="text">
    <axsl:value-of select="{@select}"/>
  </xsl:template>
  <xsl:template match="sch:name" mode="text">
    <axsl:value-of select="name({if (@path) then @path else '.'})"/>
  </xsl:template>
  <xsl:template match="text()" mode="text">
    <xsl:value-of select="."/>
  </xsl:template>
  <xsl:template match="comment()" mode="text"/>
</xsl:stylesheet>
